// How the sign-in panel tells the screen that laid it over its view that the customer
// is now signed in. The host removes the panel and shows its own content.
#pragma once

class CustomLoginInDelegate
{
public:
    virtual ~CustomLoginInDelegate() = default;
    // Sent once per successful sign-in, after the session is stored and set.
    virtual void customLoginInSuccessDelegate() = 0;
};
