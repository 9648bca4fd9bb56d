// A label: always plain text (a text with "<b>" shows the tags), one font in points,
// a colour, an alignment, a number of lines (0 = as many as fit) and truncation.
// Its background is clear unless set.
#pragma once

#include "platform/ui/core/View.h"

#include <QFont>

class Label : public View
{
    Q_OBJECT
public:
    explicit Label(const QRectF &frame = QRectF());

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font); // sized in points (pixelSize)
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &c);
    QColor highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const QColor &c);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreak; }
    void setLineBreakMode(LineBreakMode m);
    bool adjustsFontSizeToFitWidth() const { return m_adjusts; }
    void setAdjustsFontSizeToFitWidth(bool on);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);

    QSizeF sizeThatFits(const QSizeF &size) const override;
    // The text as it is drawn now, after truncation (tests look at this).
    QString displayedText() const;

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;

private:
    QStringList layoutLines(double width, const QFont &font) const;
    // Line breaking is the costly part of a paint and labels repaint with whatever is
    // around them: the lines drawn last, kept until the text, its look or the size change.
    struct DrawnLines
    {
        bool valid = false;
        QSizeF rect, frame;
        QFont font;
        QStringList lines;
    };
    DrawnLines m_drawn;
    void textLayoutChanged();
    QString m_text;
    QFont m_font;
    QColor m_textColor;
    QColor m_highlightedTextColor;
    bool m_highlighted = false;
    TextAlignment m_alignment = TextAlignment::Left;
    int m_lines = 1;
    LineBreakMode m_lineBreak = LineBreakMode::TruncateTail;
    bool m_adjusts = false;
    bool m_enabled = true;
};
