// One line in two styles: a lead-in in one font and colour, the rest in another. The
// invitation card sets the code apart from "邀请码:" this way.
#pragma once

#include "platform/ui/core/View.h"

#include <QFont>

class InvitationCodeLabel : public View
{
    Q_OBJECT
public:
    struct Run
    {
        QString text;
        QFont font;
        QColor color;
    };

    explicit InvitationCodeLabel(const QRectF &frame = QRectF());

    // The first `leadLength` characters get the lead's look, the rest the other's.
    void setText(const QString &text, int leadLength, const Run &leadLook, const Run &restLook);
    QString text() const { return m_lead.text + m_rest.text; }
    const Run &lead() const { return m_lead; }
    const Run &rest() const { return m_rest; }

    // The fonts as drawn: the runs' own, made smaller together when the line is too long.
    QFont leadFontShown() const { return m_leadShown; }
    QFont restFontShown() const { return m_restShown; }

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
    void layoutSubviews() override;

private:
    void fitFonts();
    Run m_lead;
    Run m_rest;
    QFont m_leadShown;
    QFont m_restShown;
};
