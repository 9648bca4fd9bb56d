/*
 * Keeps at most one HUD view, on the key window's HUD layer, behind a static guarded pointer that
 * every static ProgressHUD call reads. showForm reuses that view while it is in the key window.
 * Otherwise it deletes the view and makes a new one there, then sizes it to the window and
 * switches its form. For the success and error forms, the view schedules a one-shot timer that
 * calls dismiss. The view sizes its box from the status text and puts the spinner, tick or cross
 * in a 37-point square.
 */
#include "platform/ui/dialogs/ProgressHUD.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/navigation/Window.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// The HUD's one view: a rounded square centred on the window; touches pass through.
class HudView : public View
{
public:
    HudView()
    {
        // With user interaction off, touches go through to the views underneath.
        setUserInteractionEnabled(false);
        m_spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge);
        m_spinner->setColor(Style::standard().hud.foreground);
        addSubview(m_spinner);
    }
    ~HudView() override
    {
        // Cancelling a pending auto-dismiss with the view stops it from later dismissing a HUD
        // that replaced this one.
        if (m_timer)
            m_timer->invalidate();
    }

    void showForm(ProgressHUD::Form form, const QString &status)
    {
        m_form = form;
        m_status = status;
        // Any pending auto-dismiss is cancelled first. Switching from success to spinner then
        // keeps the spinner up, and a repeated success restarts the full delay.
        if (m_timer)
            m_timer->invalidate();
        if (form == ProgressHUD::Form::Spinner)
            m_spinner->startAnimating();
        else
            m_spinner->stopAnimating();
        if (form == ProgressHUD::Form::Success || form == ProgressHUD::Form::Error) {
            if (!m_timer)
                m_timer = new Timer(this);
            // The timer is not repeating. Its callback goes through ProgressHUD::dismiss, so it
            // removes whichever HUD is current.
            m_timer->scheduleWithTimeInterval(Style::standard().hud.successErrorSeconds, false,
                                              [] { ProgressHUD::dismiss(); });
        }
        layoutSubviews();
        update();
    }

    ProgressHUD::Form form() const { return m_form; }
    QString status() const { return m_status; }

private:
    QRectF boxRect() const
    {
        const HudStyle &st = Style::standard().hud;
        const QFont f = Font::systemFontOfSize(st.fontSize);
        const QFontMetricsF fm(f);
        double w = st.minimumSide, h = st.minimumSide;
        if (!m_status.isEmpty()) {
            // The status wraps at 200 wide, and the box is at least minimumSide wide and 24 wider
            // than the text. The height replaces minimumSide outright: a 20-high text gives
            // 24+37+12+20+16 = 109.
            const QRectF tr = fm.boundingRect(QRectF(0, 0, 200, 1000), Qt::TextWordWrap | Qt::AlignHCenter, m_status);
            w = qMax(w, tr.width() + 24);
            h = 24 + 37 + 12 + tr.height() + 16;
        }
        return QRectF((bounds().width() - w) / 2, (bounds().height() - h) / 2, w, h);
    }

protected:
    // The box and its mark (spinner, tick or cross) change only with the status or the
    // size; the spinner repaints the box many times a second.
    void layoutSubviews() override
    {
        m_box = boxRect();
        // Without a status, the 37-point mark is centred (18.5 is half of 37). With a status, it
        // sits 22 below the box top so the text fits underneath.
        const double top = m_status.isEmpty() ? m_box.center().y() - 18.5 : m_box.top() + 22;
        m_mark = QRectF(m_box.center().x() - 18.5, top, 37, 37);
        m_spinner->setFrame(m_mark);
    }

    void drawRect(QPainter &p, const QRectF &) override
    {
        const HudStyle &st = Style::standard().hud;
        const QRectF &box = m_box;
        const QRectF &mark = m_mark;
        QPainterPath path;
        path.addRoundedRect(box, st.cornerRadius, st.cornerRadius);
        p.fillPath(path, st.background);
        // A 3-wide pen with round caps draws the tick or the cross. The spinner is its own
        // subview, so nothing is painted for it here.
        p.setPen(QPen(st.foreground, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (m_form == ProgressHUD::Form::Success) {
            QPainterPath check;
            check.moveTo(mark.left() + 4, mark.center().y() + 1);
            check.lineTo(mark.left() + 14, mark.bottom() - 7);
            check.lineTo(mark.right() - 3, mark.top() + 6);
            p.drawPath(check);
        } else if (m_form == ProgressHUD::Form::Error) {
            p.drawLine(mark.topLeft() + QPointF(7, 7), mark.bottomRight() - QPointF(7, 7));
            p.drawLine(mark.topRight() + QPointF(-7, 7), mark.bottomLeft() + QPointF(7, -7));
        }
        if (!m_status.isEmpty()) {
            p.setFont(Font::systemFontOfSize(st.fontSize));
            p.setPen(st.foreground);
            // The text area is inset 12 on each side and runs from 12 below the mark to 12 above
            // the box bottom.
            p.drawText(QRectF(box.left() + 12, mark.bottom() + 12, box.width() - 24, box.bottom() - mark.bottom() - 24),
                       Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, m_status);
        }
    }

private:
    ActivityIndicatorView *m_spinner;
    ProgressHUD::Form m_form = ProgressHUD::Form::None;
    QString m_status;
    QRectF m_box, m_mark;
    QPointer<Timer> m_timer;
};

QPointer<HudView> &current()
{
    // Static so every ProgressHUD call shares one HUD. The QPointer turns null once the view is
    // deleted.
    static QPointer<HudView> hud;
    return hud;
}

void showForm(ProgressHUD::Form form, const QString &status)
{
    Window *w = Window::keyWindow();
    // With no key window nothing is shown, and any current HUD stays as it is.
    if (!w)
        return;
    HudView *hud = current();
    // A missing HUD, or one in another window, is replaced so the HUD follows the key window. The
    // old one is deleted later.
    if (!hud || hud->window() != w) {
        if (hud)
            hud->deleteLater();
        hud = new HudView();
        current() = hud;
        w->hudLayer()->addSubview(hud);
    }
    // The frame is set on every call, so a resized window still gets a centred box.
    hud->setFrame(w->bounds());
    hud->showForm(form, status);
}
} // namespace

void ProgressHUD::show()
{
    showForm(Form::Spinner, QString());
}
void ProgressHUD::showWithStatus(const QString &status)
{
    showForm(Form::Spinner, status);
}
void ProgressHUD::showSuccessWithStatus(const QString &status)
{
    showForm(Form::Success, status);
}
void ProgressHUD::showErrorWithStatus(const QString &status)
{
    showForm(Form::Error, status);
}

void ProgressHUD::dismiss()
{
    if (HudView *hud = current()) {
        // current() is cleared before removal, so isVisible and currentForm change at once even
        // though deletion waits for the event loop.
        current() = nullptr;
        hud->removeFromSuperview();
        hud->deleteLater();
    }
}

bool ProgressHUD::isVisible()
{
    // The HUD counts as visible only when it exists and is still in a window.
    return current() && current()->window();
}
ProgressHUD::Form ProgressHUD::currentForm()
{
    return current() ? current()->form() : Form::None;
}
QString ProgressHUD::currentStatus()
{
    return current() ? current()->status() : QString();
}
