// A card behind order rows and at the head of the current orders. Made one of two
// ways: the payment-QR card (the customer's payment QR code as the stored record holds
// it when the card is made), or a plain picture background.
#pragma once

#include "platform/ui/core/Image.h"
#include "platform/ui/core/View.h"

class OrderView : public View
{
    Q_OBJECT
public:
    // The payment-QR card.
    explicit OrderView(const QRectF &frame);
    // The picture background; callers make the card at (0, 0), so the picture covers it.
    OrderView(const QRectF &frame, const Image &image);
};
