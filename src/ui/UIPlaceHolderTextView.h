// A multi-line text view that shows a grey hint while it holds no text. The hint is a
// label (tag 999) made at the first drawing with a non-empty hint and kept behind the
// text; every text-view change notification re-checks it against this view's text.
#pragma once

#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextView.h"

#include <QColor>
#include <QPointer>
#include <QString>

struct Notification;

class UIPlaceHolderTextView : public TextView
{
    Q_OBJECT
public:
    static constexpr int PlaceHolderLabelTag = 999;

    explicit UIPlaceHolderTextView(const QRectF &frame = QRectF());
    ~UIPlaceHolderTextView() override;

    QString placeHolder() const { return m_placeHolder; }
    // Takes effect at the next drawing.
    void setPlaceHolder(const QString &placeHolder) { m_placeHolder = placeHolder; }
    QColor placeHolderColor() const { return m_placeHolderColor; }
    void setPlaceHolderColor(const QColor &color) { m_placeHolderColor = color; }
    Label *placeHolderLabel() const { return m_placeHolderLabel; }
    void setPlaceHolderLabel(Label *label) { m_placeHolderLabel = label; }

    // The text view's setter, then the hint is shown or hidden at once.
    void setText(const QString &text);
    // Shows the hint exactly while the text is empty (once the label exists).
    void textChanged(const Notification *notification);

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;

private:
    QString m_placeHolder;
    QColor m_placeHolderColor;
    QPointer<Label> m_placeHolderLabel;
};
