// The host of a rating view that takes the customer's score hears every level shown.
#pragma once

class RatingViewDelegate
{
public:
    virtual ~RatingViewDelegate() = default;
    virtual void ratingChanged(float newRating) = 0;
};
