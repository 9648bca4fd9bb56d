// Shows the payment QR code the sign-in stored, for a driver to scan when the trip is
// settled. The picture is the one handed over before the view loads.
#pragma once

#include "platform/ui/navigation/ViewController.h"

#include <QImage>

class ImageView;

class CodeViewController : public ViewController
{
    Q_OBJECT
public:
    CodeViewController();
    ~CodeViewController() override;

    QImage cCodeImg() const { return m_cCodeImg; }
    void setCCodeImg(const QImage &image) { m_cCodeImg = image; }
    ImageView *codeImageView() const { return m_codeImageView; }

    void viewDidLoad() override;
    void customAppear();
    void handleBackItem();

private:
    QImage m_cCodeImg;
    ImageView *m_codeImageView = nullptr;
};
