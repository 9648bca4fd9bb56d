/*
 * The hint label is made lazily in drawRect, restyled and refitted on every draw, and shown or
 * hidden by textChanged, which both setText and the notification centre call; textChanged finds
 * the label by its tag, so it does nothing before the first draw.
 */
#include "ui/UIPlaceHolderTextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"

UIPlaceHolderTextView::UIPlaceHolderTextView(const QRectF &frame)
    : TextView(frame),
      m_placeHolder(QStringLiteral("")),
      m_placeHolderColor(QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3, 1))
{
    // Any text view's change re-checks this one; the check reads only this view's text.
    NotificationCenter::defaultCenter().addObserver(this, TextView::TextDidChangeNotification,
                                                    [this](const Notification &n) { textChanged(&n); });
}

UIPlaceHolderTextView::~UIPlaceHolderTextView()
{
    // The observer's callback captures this, so it must be removed before the view goes.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void UIPlaceHolderTextView::setText(const QString &text)
{
    TextView::setText(text);
    textChanged(nullptr);
}

void UIPlaceHolderTextView::textChanged(const Notification *)
{
    // With no hint, the label keeps whatever alpha it had.
    if (m_placeHolder.isEmpty())
        return;
    if (View *label = viewWithTag(PlaceHolderLabelTag))
        label->setAlpha(text().isEmpty() ? 1 : 0);
}

void UIPlaceHolderTextView::drawRect(QPainter &p, const QRectF &rect)
{
    if (!m_placeHolder.isEmpty()) {
        if (!m_placeHolderLabel) {
            // Made with zero height and invisible; the fitting below sizes it, and the check after
            // the block shows it only for empty text.
            auto *label = new Label(QRectF(8, 8, bounds().width() - 16, 0));
            label->setLineBreakMode(LineBreakMode::WordWrap);
            label->setNumberOfLines(0);
            label->setFont(Font::systemFontOfSize(14));
            label->setBackgroundColor(Qt::transparent);
            label->setAlpha(0);
            label->setTag(PlaceHolderLabelTag);
            // The hint must never take a touch meant for the text.
            label->setUserInteractionEnabled(false);
            m_placeHolderLabel = label;
            addSubview(label);
        }
        m_placeHolderLabel->setText(m_placeHolder);
        m_placeHolderLabel->setTextColor(m_placeHolderColor);
        // Wrapped within the view's width less the margins, then shrunk to the text.
        const QSizeF fitted = m_placeHolderLabel->sizeThatFits(QSizeF(bounds().width() - 16, 0));
        m_placeHolderLabel->setFrame(QRectF(m_placeHolderLabel->frame().topLeft(), fitted));
        // Kept behind the text view's own content on every draw.
        sendSubviewToBack(m_placeHolderLabel);
    }
    if (text().isEmpty() && !m_placeHolder.isEmpty())
        if (View *label = viewWithTag(PlaceHolderLabelTag))
            label->setAlpha(1);
    TextView::drawRect(p, rect);
}
