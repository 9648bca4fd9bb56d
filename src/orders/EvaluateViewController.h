// "点评": the customer scores a finished order with stars (0 to 10 in half stars), a
// word for the score and a free text; below the top score four quick phrases can be
// added to the text. "提交" sends it; the server accepts one evaluation per order.
#pragma once

#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/text/TextView.h"
#include "ui/RatingView.h"
#include "ui/RatingViewDelegate.h"
#include "ui/UIPlaceHolderTextView.h"

#include <QJsonDocument>
#include <QPointer>
#include <QStringList>
#include <optional>

class Button;

class EvaluateViewController : public ViewController,
                               public RatingViewDelegate,
                               public TextViewDelegate,
                               public AlertViewDelegate
{
    Q_OBJECT
public:
    enum DialogTag { OnceOnlyAlertTag = 1, SubmitFailedAlertTag = 2 };

    explicit EvaluateViewController(QObject *parent = nullptr);
    ~EvaluateViewController() override;

    QString orderID() const { return m_orderID; }
    void setOrderID(const QString &orderID) { m_orderID = orderID; }

    void viewDidLoad() override;
    void customAppear();
    void handleBackItem();
    void handleSubmitBtn();
    void handleShortcutBtn(Button *sender);
    void addShortcutInputView();
    void deleteShortcutInputView();
    void addPlaceHolderView();
    static QRectF getPlaceHolderViewRect(bool withShortcuts);
    // The word for a score, truncated to a whole number first; empty outside 0..10.
    static QString wordForScore(float score);

    RatingView *ratingView() const { return m_eRatingView; }
    Label *msgLabel() const { return m_eMsgLab; }
    View *shortcutView() const { return m_eShortcutView; }
    UIPlaceHolderTextView *placeHolderView() const { return m_ePlaceHolderView; }
    QStringList msgArr() const { return m_eMsgArr; }
    bool isSubmitting() const { return m_submitting; }

    void ratingChanged(float newRating) override;
    void textViewDidBeginEditing(TextView *textView) override;
    void textViewDidEndEditing(TextView *textView) override;
    void alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;

private:
    void handleEvaluateReply(const std::optional<QJsonDocument> &reply);
    void showAlert(const QString &title, int tag);
    void setSubmitting(bool on);

    QPointer<RatingView> m_eRatingView;
    QPointer<Label> m_eMsgLab;
    QPointer<View> m_eShortcutView;
    QStringList m_eMsgArr;
    QPointer<UIPlaceHolderTextView> m_ePlaceHolderView;
    QString m_orderID;
    bool m_submitting = false;
    // Where the view stood before it moved up for typing, while it is moved.
    std::optional<QRectF> m_frameBeforeTyping;
};
