// How the service-terms screen tells its opener that the customer accepted the terms.
#pragma once

class EnterMapViewProtocol
{
public:
    virtual ~EnterMapViewProtocol() = default;
    // Sent once, right after the accepted terms screen starts to go away.
    virtual void customEnterMapView() = 0;
};
