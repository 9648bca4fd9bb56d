// The invitation card: a picture with the customer's own code and the bonus a friend
// brings in.
#pragma once

#include "service/InvitationCodeLabel.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/core/View.h"

#include <QPointer>

class InvitationView : public View
{
    Q_OBJECT
public:
    explicit InvitationView(const QRectF &frame = QRectF());
    // code: the customer's code (absent shows nothing after "邀请码: "); number: the bonus in yuan.
    InvitationView(const QRectF &frame, const QString &code, int number);
    ~InvitationView() override;

    // What the card says about sharing and the bonus.
    static QString shareText(int number);

    QString iCodeNumber() const { return m_codeNumber; }
    Label *textLabel() const { return m_textLabel; }
    InvitationCodeLabel *codeLabel() const { return m_codeLabel; }

private:
    QString m_codeNumber;
    QPointer<Label> m_textLabel;
    QPointer<InvitationCodeLabel> m_codeLabel;
};
