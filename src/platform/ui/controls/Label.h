// A label: always plain text (a text with "<b>" shows the tags), one font in points,
// a colour, an alignment, a number of lines (0 = as many as fit) and truncation.
// Its background is clear unless set.
#pragma once

#include "platform/ui/core/View.h"

#include <QFont>

#include <memory>

class QTextLayout;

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
    // Shaping is the costly part of a paint, and labels repaint with whatever is around
    // them: each line is shaped once, and the shaped lines are kept for the last few
    // texts drawn (a label that is re-filled, as a card's, draws the same few again)
    // until the label's look or line settings change.
    struct ShapedLine
    {
        std::shared_ptr<QTextLayout> layout;
        double width = 0, ascent = 0;
    };
    struct DrawnLines
    {
        QString text;
        QSizeF rect, frame;
        QFont font; // as asked for; the drawn font may be shrunk to fit
        QFont drawnFont;
        QList<ShapedLine> lines;
    };
    static ShapedLine shape(const QString &line, const QFont &font);
    DrawnLines shapeLines(const QSizeF &rect) const;
    const DrawnLines &drawnLines(const QRectF &rect);
    QList<DrawnLines> m_drawn; // the most recent first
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
