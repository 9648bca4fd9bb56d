/*
 * Lays out and draws plain text. layoutLines breaks the text into the lines shown, with
 * truncation; shapeLines turns them into shaped QTextLayouts, shrinking the font first when asked;
 * drawnLines keeps the last four results, keyed by text, rect size, frame size and font. Setters
 * that change how text breaks, or the font, clear that cache through textLayoutChanged; colour,
 * alignment, highlight and enabled only repaint, as they are applied at draw time. drawRect
 * centres the block of lines vertically and places each line by its alignment.
 */
#include "platform/ui/controls/Label.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

Label::Label(const QRectF &frame)
    : View(frame),
      m_font(Font::systemFontOfSize(Style::standard().label.fontSize)),
      m_textColor(Style::standard().label.textColor)
{
    setUserInteractionEnabled(false);
}

void Label::setText(const QString &text)
{
    // Compares null-ness too, so switching between a null and an empty string counts as a change.
    if (text == m_text && text.isNull() == m_text.isNull())
        return;
    m_text = text;
    // Whoever places the label by its text (a cell's built-in labels) lays out again.
    if (View *owner = superview())
        owner->setNeedsLayout();
    update(); // the shaped lines are kept by text: a text shown again is not shaped again
}

void Label::setFont(const QFont &font)
{
    m_font = font;
    // A font set in points reports pixelSize -1; it is given a pixel size because the
    // shrink-to-fit loop steps through pixel sizes.
    if (m_font.pixelSize() <= 0)
        m_font.setPixelSize(qRound(Font::pointSize(font)));
    // The label's size follows its font: whoever places it (a button's title) lays out again.
    if (View *owner = superview())
        owner->setNeedsLayout();
    textLayoutChanged();
}

void Label::setTextColor(const QColor &c)
{
    m_textColor = c;
    update();
}
void Label::setHighlightedTextColor(const QColor &c)
{
    m_highlightedTextColor = c;
    update();
}
void Label::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}
void Label::setTextAlignment(TextAlignment a)
{
    m_alignment = a;
    update();
}
void Label::setNumberOfLines(int lines)
{
    // Negative counts clamp to 0, which means as many lines as fit.
    m_lines = qMax(0, lines);
    textLayoutChanged();
}
void Label::setLineBreakMode(LineBreakMode m)
{
    m_lineBreak = m;
    textLayoutChanged();
}
void Label::setAdjustsFontSizeToFitWidth(bool on)
{
    m_adjusts = on;
    textLayoutChanged();
}

void Label::textLayoutChanged()
{
    // The cache key holds no line settings, so without this clear an old shaping would be reused.
    m_drawn.clear();
    update();
}
void Label::setEnabled(bool on)
{
    m_enabled = on;
    update();
}

// Breaks the text into the lines it shows at width, the last one truncated as the
// line-break mode says. Plain text only: no markup is ever interpreted.
QStringList Label::layoutLines(double width, const QFont &font) const
{
    QStringList out;
    if (m_text.isEmpty())
        return out;
    const QFontMetricsF fm(font);
    // A single-line label, or any label with no width, never wraps.
    const bool wraps = m_lines != 1 && width > 0;
    int maxLines = m_lines;
    // With 0 lines the limit is how many whole line spacings fit in the frame's height, at least
    // one; e.g. a 50-point frame with 17-point spacing allows 2.
    if (maxLines == 0)
        maxLines = qMax(1, int(frame().height() / fm.lineSpacing()));
    const QStringList paragraphs =
        QString(m_text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    auto elide = [&](const QString &s) {
        Qt::TextElideMode mode = Qt::ElideRight;
        switch (m_lineBreak) {
        case LineBreakMode::TruncateHead: mode = Qt::ElideLeft; break;
        case LineBreakMode::TruncateMiddle: mode = Qt::ElideMiddle; break;
        case LineBreakMode::TruncateTail: mode = Qt::ElideRight; break;
        default: mode = Qt::ElideNone; break;
        }
        // Any mode other than the three truncations leaves the text whole.
        return mode == Qt::ElideNone ? s : fm.elidedText(s, mode, width);
    };
    if (!wraps) {
        // Without wrapping, newlines become spaces so the whole text sits on one line, truncated
        // only when a width is known.
        QString line = m_text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        out.append(width > 0 ? elide(line) : line);
        return out;
    }
    for (int pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &para = paragraphs.at(pi);
        QTextLayout layout(para, font);
        QTextOption opt;
        // CharWrap breaks between any characters; other modes break at words and fall back to
        // characters only for a word longer than the width.
        opt.setWrapMode(m_lineBreak == LineBreakMode::CharWrap ? QTextOption::WrapAnywhere
                                                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // The check comes before the line is appended, so with maxLines 3 the third line takes
            // the remainder.
            if (out.size() + 1 == maxLines) {
                // The last line that fits takes the rest, truncated.
                QString rest = para.mid(line.textStart());
                // Later paragraphs are joined with spaces so the last line carries all remaining
                // text.
                for (int pj = pi + 1; pj < paragraphs.size(); ++pj)
                    rest += QLatin1Char(' ') + paragraphs.at(pj);
                // Truncation applies only when the remainder is wider than the line.
                out.append(fm.horizontalAdvance(rest) > width ? elide(rest) : rest);
                layout.endLayout();
                return out;
            }
            out.append(para.mid(line.textStart(), line.textLength()).trimmed().isEmpty() && line.textLength() == 0
                           ? QString()
                           : para.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (para.isEmpty())
            out.append(QString());
    }
    return out;
}

QString Label::displayedText() const
{
    QFont f = m_font;
    // Uses the frame's width and the label's own font, joining the shown lines with newlines.
    return layoutLines(frame().width(), f).join(QLatin1Char('\n'));
}

QSizeF Label::sizeThatFits(const QSizeF &size) const
{
    const QFontMetricsF fm(m_font);
    // One line, or no width to wrap in: the natural width of the whole text with newlines as
    // spaces, and one font height.
    if (m_lines == 1 || size.width() <= 0) {
        QString line = m_text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QSizeF(std::ceil(fm.horizontalAdvance(line)), std::ceil(fm.height()));
    }
    // The wrapped height comes from Qt's word-wrapped bounding box at the offered width with an
    // effectively unlimited height, then is capped by the line count; e.g. 3 lines at 17-point
    // spacing cap at 51.
    QRectF r = fm.boundingRect(QRectF(0, 0, size.width(), 1e6), Qt::TextWordWrap, m_text);
    double h = r.height();
    if (m_lines > 0)
        h = qMin(h, m_lines * fm.lineSpacing());
    // The width never exceeds the offered width, and both sides round up to whole points.
    return QSizeF(std::ceil(qMin(r.width(), size.width())), std::ceil(h));
}

Label::ShapedLine Label::shape(const QString &line, const QFont &font)
{
    ShapedLine s;
    s.layout = std::make_shared<QTextLayout>(line, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    s.layout->setTextOption(opt);
    s.layout->setCacheEnabled(true); // keeps the glyphs for drawing
    s.layout->beginLayout();
    QTextLine tl = s.layout->createLine();
    if (tl.isValid()) {
        tl.setLineWidth(1e6); // lays the line out; it never wraps
        tl.setPosition(QPointF());
        s.ascent = tl.ascent();
        s.width = tl.horizontalAdvance();
    }
    s.layout->endLayout();
    // A line's advance leaves out trailing spaces and tabs, which the text's width counts.
    if (!line.isEmpty() && (line.back().isSpace() || line.contains(QLatin1Char('\t'))))
        s.width = QFontMetricsF(font).horizontalAdvance(line);
    return s;
}

Label::DrawnLines Label::shapeLines(const QSizeF &rect) const
{
    // The key records the font asked for; drawnFont starts as the same font and may shrink below.
    DrawnLines d{m_text, rect, frame().size(), m_font, m_font, {}};
    QFont &f = d.drawnFont;
    if (m_adjusts && m_lines == 1) {
        // Shrinks to fit the width, down to half the size, as the phone's minimum scale.
        const int base = f.pixelSize();
        // Steps down one pixel at a time and stops at the first size that fits; e.g. base 17 tries
        // 17 down to 9, and if none fits the loop ends with 9 set.
        for (int px = base; px > qMax(1, base / 2); --px) {
            f.setPixelSize(px);
            if (QFontMetricsF(f).horizontalAdvance(m_text) <= rect.width())
                break;
        }
    }
    if (m_lines == 1 || rect.width() <= 0) {
        // One line: shaped once, and again only if it must be truncated.
        QString line = m_text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        d.lines.append(shape(line, f));
        // Only a line wider than the rect goes through layoutLines, and it is shaped again only if
        // truncation changed it.
        if (rect.width() > 0 && d.lines.front().width > rect.width()) {
            const QStringList shown = layoutLines(rect.width(), f);
            if (shown.size() == 1 && shown.front() != line)
                d.lines.front() = shape(shown.front(), f);
        }
        return d;
    }
    // Multi-line text is broken by layoutLines at the rect width, and each resulting line is
    // shaped on its own.
    for (const QString &line : layoutLines(rect.width(), f))
        d.lines.append(shape(line, f));
    return d;
}

const Label::DrawnLines &Label::drawnLines(const QRectF &rect)
{
    // A hit moves to the front, keeping the list most recent first so the oldest entry is the one
    // dropped when a fifth is needed.
    for (qsizetype i = 0; i < m_drawn.size(); ++i) {
        const DrawnLines &d = m_drawn.at(i);
        // The frame size is part of the key because zero-line labels take their line count from
        // the frame's height.
        if (d.rect == rect.size() && d.frame == frame().size() && d.text == m_text && d.font == m_font) {
            m_drawn.move(i, 0);
            return m_drawn.front();
        }
    }
    constexpr qsizetype kept = 4;
    if (m_drawn.size() == kept)
        m_drawn.removeLast();
    m_drawn.prepend(shapeLines(rect.size()));
    return m_drawn.front();
}

void Label::drawRect(QPainter &p, const QRectF &rect)
{
    if (m_text.isEmpty())
        return;
    const DrawnLines &drawn = drawnLines(rect);
    const QFontMetricsF fm(drawn.drawnFont);
    const double lineH = fm.lineSpacing();
    // The block height leaves out the leading below the last line; e.g. 2 lines at 17-point
    // spacing with 1-point leading give 33.
    const double total = drawn.lines.size() * lineH - fm.leading();
    double y = rect.top() + (rect.height() - total) / 2; // labels centre their text vertically
    QColor color = m_highlighted && m_highlightedTextColor.isValid() ? m_highlightedTextColor : m_textColor;
    // A disabled label halves the colour's own alpha rather than replacing it.
    if (!m_enabled)
        color.setAlphaF(color.alphaF() * 0.5);
    p.setFont(drawn.drawnFont);
    p.setPen(color);
    // Clipping keeps lines wider than the rect from drawing outside it.
    p.setClipRect(rect);
    for (const ShapedLine &line : drawn.lines) {
        double x = rect.left();
        // Centre and right alignment use each line's own shaped width, so the lines of a wrapped
        // block are placed one by one.
        if (m_alignment == TextAlignment::Center)
            x = rect.left() + (rect.width() - line.width) / 2;
        else if (m_alignment == TextAlignment::Right)
            x = rect.right() - line.width;
        // Set on its baseline as the label's font has it (a fallback font may reach higher).
        line.layout->draw(&p, QPointF(x, y + fm.ascent() - line.ascent));
        y += lineH;
    }
}
