// Views and controls behave as the phone's do where Qt's own widgets would not:
// plain-text labels, fonts in points, actions only for touches, editing that ends only
// when it is given up, and time-driven work on the virtual clock.
#include "ScreenCapture.h"
#include "UiTestDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/Animations.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/LongPressGestureRecognizer.h"
#include "platform/ui/core/TapGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QtTest>

namespace {
// Delegate that logs begin, end (with the text at that moment) and return as they happen.
// resignOnReturn makes return give up the keyboard; maxDigitsOnly refuses a change whose
// replacement starts with anything but a digit.
class FieldJournal : public TextFieldDelegate
{
public:
    void textFieldDidBeginEditing(TextField *) override { heard << "begin"; }
    void textFieldDidEndEditing(TextField *f) override { heard << "end:" + f->text(); }
    bool textFieldShouldReturn(TextField *f) override
    {
        heard << "return";
        if (resignOnReturn)
            f->resignFirstResponder();
        return true;
    }
    bool textField_shouldChangeCharactersInRange_replacementString(TextField *, int, int, const QString &s) override
    {
        // Only the first character is checked, and an empty replacement, as a deletion sends,
        // always passes. Typed one character at a time, "12a3" loses only the "a".
        return maxDigitsOnly ? s.isEmpty() || s.at(0).isDigit() : true;
    }
    QStringList heard;
    bool resignOnReturn = false;
    bool maxDigitsOnly = false;
};

// Notes each change of state as "left->now".
class StateJournal : public Control
{
public:
    using Control::Control;
    QStringList heard;

protected:
    // Logs the numeric states before and after, then calls the base so the control's own reaction
    // to the change still runs.
    void stateChanged(ControlStates previous) override
    {
        heard << QString::number(int(previous)) + "->" + QString::number(int(state()));
        Control::stateChanged(previous);
    }
};

// Root view for every test: 320 × 568 and white, so pixel checks can expect white wherever nothing
// else is drawn.
class Host : public ViewController
{
public:
    void loadView() override
    {
        setView(new View(QRectF(0, 0, 320, 568)));
        view()->setBackgroundColor(Qt::white);
    }
};
} // namespace

class TestControls : public QObject
{
    Q_OBJECT
private:
    // Created anew in init for each test and deleted with the window in cleanup; root() is only
    // valid in between.
    Host *host = nullptr;
    View *root() { return host->view(); }

private slots:
    void init()
    {
        // Virtual time makes settle and Clock::advance move time by exact amounts, so checks at
        // given instants repeat. Animations are switched on because several tests look at them
        // midway.
        Clock::useVirtualTime();
        Animations::setAnimationsEnabled(true);
        host = new Host();
        UiTestDriver::showRoot(host);
    }
    void cleanup()
    {
        delete Window::keyWindow();
        // Flushes objects queued with deleteLater, so nothing from this test is deleted during the
        // next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::useRealTime();
    }

    void labelsShowMarkupAsText()
    {
        auto *l = new Label(QRectF(10, 30, 300, 30));
        l->setText("<b>x</b>&amp;");
        root()->addSubview(l);
        QCOMPARE(l->displayedText(), QStringLiteral("<b>x</b>&amp;"));
        QVERIFY(UiTestDriver::findLabel("<b>x</b>&amp;"));
        // What is drawn is as wide as the tags themselves, not as one bold "x".
        const QImage img = ScreenCapture::grab(l);
        // Holds the rightmost column with any dark pixel. Each column is scanned top down, and the
        // scan stops at its first pixel darker than mid-grey.
        int inked = 0;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    inked = qMax(inked, x);
                    break;
                }
        // Literal tags draw about as wide as the advance of "<b>x</b>", while a single bold x
        // would be far narrower. The factor 0.9 leaves slack for bearings and insets.
        QVERIFY2(inked > QFontMetricsF(l->font()).horizontalAdvance("<b>x</b>") * 0.9,
                 qPrintable(QString::number(inked)));
    }

    void labelsWrapAndTruncateAsTold_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QString>("ends");
        QTest::addColumn<int>("shownLines");
        QTest::newRow("one line, tail cut") << 1 << int(LineBreakMode::TruncateTail) << "温馨提醒"
                                            << "…" << 1;
        QTest::newRow("one line, head cut") << 1 << int(LineBreakMode::TruncateHead) << "…"
                                            << "失败。" << 1;
        QTest::newRow("as many lines as needed") << 0 << int(LineBreakMode::WordWrap) << "温馨提醒"
                                                 << "失败。" << 3;
        QTest::newRow("two lines, the last cut") << 2 << int(LineBreakMode::TruncateTail) << "温馨提醒"
                                                 << "…" << 2;
    }
    void labelsWrapAndTruncateAsTold()
    {
        QFETCH(int, lines);
        QFETCH(int, mode);
        QFETCH(QString, starts);
        QFETCH(QString, ends);
        QFETCH(int, shownLines);
        const QString text = QStringLiteral("温馨提醒：由于验证码超时，导致登陆失败。");
        // 7 × 17 + 4 = 123 wide holds about seven 17-pixel Chinese characters, and 4 × 25 = 100
        // high leaves room for four lines. The 20 characters of text then wrap as 7, 7 and 6, the
        // three lines the word-wrap row expects.
        auto *l = new Label(QRectF(10, 10, 7 * 17 + 4, 4 * 25)); // about seven characters a line
        l->setFont(Font::systemFontOfSize(17));
        l->setNumberOfLines(lines);
        l->setLineBreakMode(LineBreakMode(mode));
        l->setText(text);
        root()->addSubview(l);
        const QString shown = l->displayedText();
        QVERIFY2(shown.startsWith(starts) && shown.endsWith(ends), qPrintable(shown));
        QCOMPARE(shown.count('\n') + 1, shownLines);
        // Only rows with no ellipsis keep every character, so only they are compared with the
        // source text once line breaks are removed.
        if (!ends.contains(QChar(0x2026)) && !starts.contains(QChar(0x2026)))
            QCOMPARE(QString(shown).remove('\n'), text); // wrapped, nothing lost
    }

    // A label drawn once and then changed draws what a fresh label in the new state draws.
    void labelsRedrawWhatChanged_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("text") << 0;
        QTest::newRow("font") << 1;
        QTest::newRow("number of lines") << 2;
        QTest::newRow("line break mode") << 3;
        QTest::newRow("shrinking to fit") << 4;
        QTest::newRow("size") << 5;
    }
    void labelsRedrawWhatChanged()
    {
        QFETCH(int, change);
        // make(false, change) builds the base label, and make(true, change) builds the same label
        // with only the property that change names altered. The two labels differ in nothing else.
        auto make = [](bool c, int change) {
            auto *l = new Label(QRectF(0, 0, 130, 80));
            l->setBackgroundColor(Qt::white);
            l->setText(c && change == 0 ? QStringLiteral("司机已出发，请稍候片刻")
                                        : QStringLiteral("温馨提醒：由于验证码超时，导致登陆失败。"));
            l->setFont(Font::systemFontOfSize(c && change == 1 ? 13 : 17));
            l->setNumberOfLines(c && change == 2 ? 0 : 2);
            l->setLineBreakMode(c && change == 3 ? LineBreakMode::TruncateHead : LineBreakMode::TruncateTail);
            l->setAdjustsFontSizeToFitWidth(c && change == 4);
            // Shrinking to fit is checked on one line, so that case also sets the line count, as
            // the change below does.
            if (c && change == 4)
                l->setNumberOfLines(1);
            if (c && change == 5)
                l->setFrame(QRectF(0, 0, 200, 80));
            return l;
        };
        Label *changed = make(false, change);
        root()->addSubview(changed);
        const QImage before = ScreenCapture::grab(changed);
        Label *fresh = make(true, change);
        root()->addSubview(fresh);
        // Each case alters changed after it has been drawn once, setting the same value fresh was
        // built with.
        switch (change) {
        case 0: changed->setText(fresh->text()); break;
        case 1: changed->setFont(fresh->font()); break;
        case 2: changed->setNumberOfLines(0); break;
        case 3: changed->setLineBreakMode(LineBreakMode::TruncateHead); break;
        case 4:
            changed->setNumberOfLines(1);
            changed->setAdjustsFontSizeToFitWidth(true);
            break;
        case 5: changed->setFrame(fresh->frame()); break;
        }
        const QImage after = ScreenCapture::grab(changed);
        // The change must be visible, and afterwards the redrawn label must match the fresh one
        // pixel for pixel, so nothing drawn for the old state may linger.
        QVERIFY(after != before);
        QCOMPARE(after, ScreenCapture::grab(fresh));
        if (change == 0) {
            // A text drawn before and shown again draws as it did, not as the last one.
            changed->setText(QStringLiteral("温馨提醒：由于验证码超时，导致登陆失败。"));
            QCOMPARE(ScreenCapture::grab(changed), before);
        }
    }

    void buttonShowsItsStatesPictures()
    {
        QImage normal(30, 30, QImage::Format_ARGB32), pressed(30, 30, QImage::Format_ARGB32);
        normal.fill(Qt::blue);
        pressed.fill(Qt::red);
        auto *b = new Button(ButtonType::Custom, QRectF(215, 28, 30, 30));
        // Blue for normal and red for highlighted, so the centre colour tells which picture shows.
        b->setBackgroundImage_forState(Image(normal), ControlState::Normal);
        b->setBackgroundImage_forState(Image(pressed), ControlState::Highlighted);
        root()->addSubview(b);
        QCOMPARE(ScreenCapture::colorAt(ScreenCapture::grab(b), QPointF(15, 15)), QColor(Qt::blue));
        // With nullptr the point is converted out to the top level, where pressAt and releaseAt
        // take their points. The button is highlighted only while the press lasts.
        UiTestDriver::pressAt(b->convertPoint_toView(QPointF(15, 15), nullptr));
        QVERIFY(b->isHighlighted());
        QCOMPARE(ScreenCapture::colorAt(ScreenCapture::grab(b), QPointF(15, 15)), QColor(Qt::red));
        UiTestDriver::releaseAt(b->convertPoint_toView(QPointF(15, 15), nullptr));
        QVERIFY(!b->isHighlighted());
        b->setSelected(true); // no picture for selected: the normal one shows
        QCOMPARE(b->currentBackgroundImage().toQImage().pixelColor(0, 0), QColor(Qt::blue));
    }

    // A title set before its font grows is laid out again for the new font, not left
    // cut short at the width of the old one.
    void buttonTitleFollowsALaterFont()
    {
        auto *b = new Button(ButtonType::Custom, QRectF(170, 60, 140, 40));
        b->setTitle_forState(QStringLiteral("获取验证码"), ControlState::Normal);
        root()->addSubview(b);
        // The font grows after the title was set and the button laid out. waitForMainQueue lets
        // queued layout run before the label's width is compared with what its text needs.
        b->titleLabel()->setFont(Font::systemFontOfSize(20));
        UiTestDriver::waitForMainQueue();
        QVERIFY(b->titleLabel()->frame().width() >= b->titleLabel()->sizeThatFits(QSizeF()).width());
    }

    // Title insets move the title and narrow where it may go; its own width stays.
    void buttonTitleInsetsMoveTheTitle_data()
    {
        // As margins: left, top, right, bottom.
        QTest::addColumn<QMarginsF>("margins");
        QTest::addColumn<double>("shift");
        QTest::newRow("none") << QMarginsF(0, 0, 0, 0) << 0.0;
        // With a 200-wide button the title is centred at 100. A left inset of 20 leaves 20 to 200,
        // centre 110, hence +10; a right inset of 20 leaves 0 to 180, centre 90, hence -10.
        QTest::newRow("left") << QMarginsF(20, 0, 0, 0) << 10.0;
        QTest::newRow("right") << QMarginsF(0, 0, 20, 0) << -10.0;
        QTest::newRow("top and bottom") << QMarginsF(0, 5, 0, 5) << 0.0;
    }
    void buttonTitleInsetsMoveTheTitle()
    {
        QFETCH(QMarginsF, margins);
        QFETCH(double, shift);
        // EdgeInsets::make takes top, left, bottom, right, so the margins are reordered here.
        const EdgeInsets insets = EdgeInsets::make(margins.top(), margins.left(), margins.bottom(), margins.right());
        auto *b = new Button(ButtonType::Custom, QRectF(10, 60, 200, 44));
        b->setTitle_forState(QStringLiteral("确定"), ControlState::Normal);
        root()->addSubview(b);
        b->setTitleEdgeInsets(insets);
        UiTestDriver::waitForMainQueue();
        const QRectF title = b->titleLabel()->frame();
        const double width = b->titleLabel()->sizeThatFits(QSizeF()).width();
        QVERIFY(width > 0);
        QCOMPARE(title.width(), width);
        QCOMPARE(title.center().x(), 100 + shift);
        // Top and bottom insets of 5 shrink the 44-high title to 34 without moving it sideways.
        QCOMPARE(title.height(), 44 - insets.top - insets.bottom);
    }

    void spinnerHidesWhenStopped()
    {
        auto *spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
        root()->addSubview(spinner);
        // Before it is started the spinner is hidden; it shows only between start and stop.
        QVERIFY(!spinner->isVisibleOnScreen());
        spinner->startAnimating();
        QVERIFY(spinner->isVisibleOnScreen());
        spinner->stopAnimating();
        QVERIFY(!spinner->isVisibleOnScreen());
    }

    void fontsAreSizedInPoints_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("17") << 17.0 << false;
        QTest::newRow("bold 12") << 12.0 << true;
        QTest::newRow("40") << 40.0 << false;
    }
    void fontsAreSizedInPoints()
    {
        QFETCH(double, points);
        QFETCH(bool, bold);
        const QFont f = bold ? Font::boldSystemFontOfSize(points) : Font::systemFontOfSize(points);
        // The font is sized in pixels, so the pixel size equals the points asked for and Qt
        // reports the point size as -1. Font::pointSize must still give the points back.
        QCOMPARE(f.pixelSize(), int(points));
        QCOMPARE(f.pointSizeF(), -1.0); // never a typographic point size, which would scale with the dpi
        QCOMPARE(Font::pointSize(f), points);
        QCOMPARE(f.bold(), bold);
        // Chinese text renders with real glyphs of the app family.
        QVERIFY(QFontMetricsF(f).inFont(QChar(0x8BA2))); // 订
    }

    void buttonActsOnTouchUpInsideOnly()
    {
        auto *b = new Button(ButtonType::System, QRectF(10, 100, 140, 40));
        b->setTitle_forState("获取验证码", ControlState::Normal);
        root()->addSubview(b);
        int taps = 0;
        Control *sender = nullptr;
        // The action receives the control it fired for, which is checked against the button below.
        b->addAction(ControlEvent::TouchUpInside, [&](Control *s) {
            ++taps;
            sender = s;
        });
        QVERIFY(UiTestDriver::tap(b));
        QCOMPARE(taps, 1);
        QCOMPARE(sender, b);
        // A finger that slides far away before lifting does not count.
        UiTestDriver::drag(QPointF(80, 120), QPointF(300, 500));
        QCOMPARE(taps, 1);
        b->setEnabled(false);
        // Disabled, the button fires nothing for the same tap.
        QVERIFY(UiTestDriver::tap(b));
        QCOMPARE(taps, 1);
        // Touches off: the touch goes to what lies beneath, not to the button.
        b->setEnabled(true);
        b->setUserInteractionEnabled(false);
        // The result is not checked here, since the touch is meant to reach whatever lies under
        // the button.
        UiTestDriver::tap(b);
        QCOMPARE(taps, 1);
        QCOMPARE(b->currentTitle(), QStringLiteral("获取验证码"));
    }

    void viewsAreFoundByTagAndTagsDoNotClip()
    {
        auto *card = new View(QRectF(0, 0, 0, 0)); // a zero frame, as cells make their parts
        card->setTag(3011);
        auto *inner = new Label(QRectF(0, 0, 100, 20));
        inner->setTag(3013);
        card->addSubview(inner);
        root()->addSubview(card);
        // viewWithTag searches below the view it is called on, so the label is found through its
        // zero-sized holder; an unknown tag gives nullptr.
        QCOMPARE(root()->viewWithTag(3013), inner);
        QCOMPARE(root()->viewWithTag(3011), card);
        QCOMPARE(root()->viewWithTag(9999), nullptr);
        card->setFrame(QRectF(12.5, 40.25, 100, 20));
        QCOMPARE(card->frame(), QRectF(12.5, 40.25, 100, 20)); // points as doubles, kept exactly
    }

    void childrenShowBeyondTheirSuperviewUnlessClipped()
    {
        // A zero-sized holder, as cells and panels often make, with parts outside it.
        auto *holder = new View(QRectF(40, 100, 0, 0));
        root()->addSubview(holder);
        // In window terms, mark covers 20 to 60 by 110 to 150 (holder origin 40,100 plus -20,10),
        // so point 30,130 lies on it. The button covers 140 to 190 by 160 to 190, which holds
        // 165,175.
        auto *mark = new View(QRectF(-20, 10, 40, 40));
        mark->setBackgroundColor(Qt::red);
        holder->addSubview(mark);
        auto *button = new Button(ButtonType::Custom, QRectF(100, 60, 50, 30));
        button->setBackgroundColor(Qt::blue);
        holder->addSubview(button);
        int taps = 0;
        button->addAction(ControlEvent::TouchUpInside, [&] { ++taps; });

        QImage img = ScreenCapture::grab(Window::keyWindow());
        QCOMPARE(ScreenCapture::colorAt(img, QPointF(30, 130)), QColor(Qt::red));   // left of its holder
        QCOMPARE(ScreenCapture::colorAt(img, QPointF(165, 175)), QColor(Qt::blue)); // below and right of it
        QVERIFY(UiTestDriver::tap(button));
        QCOMPARE(taps, 1);
        // Between the parts nothing of the holder takes the touch: the screen gets it.
        QWidget *hit = Window::keyWindow()->childAt(QPoint(100, 130));
        QVERIFY(!holder->isAncestorOf(hit) && hit != holder);
        // Conversion adds each ancestor's origin: (-20 + 40, 10 + 100) = (20, 110).
        QCOMPARE(mark->convertPoint_toView(QPointF(0, 0), nullptr), QPointF(20, 110));

        // A zero-sized holder that clips shows none of its children, so both points fall back to
        // the white root.
        holder->setClipsToBounds(true);
        img = ScreenCapture::grab(Window::keyWindow());
        QCOMPARE(ScreenCapture::colorAt(img, QPointF(30, 130)), QColor(Qt::white));
        QCOMPARE(ScreenCapture::colorAt(img, QPointF(165, 175)), QColor(Qt::white));
    }

    void translucentAndTurnedViewsDrawAndGoCleanly()
    {
        auto *card = new View(QRectF(0, 300, 320, 100));
        card->setBackgroundColor(Qt::black);
        card->setAlpha(0.5);
        auto *hint = new Label(QRectF(10, 10, 200, 20));
        hint->setText("请输入您的意见");
        hint->setAlpha(0); // hidden by alpha, as placeholders are
        card->addSubview(hint);
        root()->addSubview(card);
        // 300,390 lies inside the card (y 300 to 400) and clear of the hint. Only the
        // half-transparent black is blended with white there, giving about 128 in each channel.
        const QColor c = ScreenCapture::colorAt(ScreenCapture::grab(Window::keyWindow()), QPointF(300, 390));
        QVERIFY2(qAbs(c.red() - 128) < 4, qPrintable(c.name())); // half black over white
        QVERIFY(!UiTestDriver::findLabel("请输入您的意见"));     // alpha 0 is not shown
        // Rotating and then grabbing draws the view through its transform. Deleting it afterwards
        // tears down a card with alpha and rotation set, and a child with alpha.
        card->setTransformRotation(M_PI / 4);
        ScreenCapture::grab(Window::keyWindow());
        delete card; // with effects on itself and its child
    }

    void segmentedControlActsOnTapsOnly()
    {
        auto *seg = new SegmentedControl({"当前订单", "历史订单"}, QRectF(60, 100, 200, 30));
        seg->setSelectedSegmentIndex(0);
        root()->addSubview(seg);
        QList<int> changes;
        seg->addAction(ControlEvent::ValueChanged,
                       [&](Control *c) { changes << static_cast<SegmentedControl *>(c)->selectedSegmentIndex(); });
        // A selection set in code fires no ValueChanged action; only the taps below do.
        seg->setSelectedSegmentIndex(1); // in code: no action
        QCOMPARE(changes, QList<int>());
        QVERIFY(UiTestDriver::tap(seg, seg->rectForSegmentAtIndex(0).center()));
        QVERIFY(UiTestDriver::tap(seg, seg->rectForSegmentAtIndex(0).center())); // already selected
        // The taps select 0, then 0 again with no action, then 1, hence the two entries 0 and 1.
        QVERIFY(UiTestDriver::tap(seg, seg->rectForSegmentAtIndex(1).center()));
        QCOMPARE(changes, QList<int>({0, 1}));
    }

    void editingEndsOnlyWhenGivenUp()
    {
        auto *field = new TextField(QRectF(10, 10, 300, 40));
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setPlaceholder("请输入手机号");
        FieldJournal journal;
        field->setDelegate(&journal);
        root()->addSubview(field);
        // Typing makes the field first responder, so begin is heard but not end.
        UiTestDriver::typeText(field, "1380013");
        QCOMPARE(journal.heard, QStringList({"begin"}));
        QCOMPARE(field->text(), QStringLiteral("1380013"));

        // The window losing focus (another program's window) ends nothing.
        QLineEdit *edit = field->findChild<QLineEdit *>();
        // Mimics another program's window taking focus. The line edit inside gets a focus-out for
        // window activation, the window is deactivated and the line edit's focus is cleared; none
        // of these may end editing.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(edit, &out);
        QEvent deact(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(Window::keyWindow(), &deact);
        edit->clearFocus();
        // Lets any queued reaction run before checking that the field still has the keyboard.
        UiTestDriver::waitForMainQueue();
        QCOMPARE(journal.heard, QStringList({"begin"}));
        QVERIFY(field->isFirstResponder());

        // A tap elsewhere on the screen (not a text input) ends nothing either.
        UiTestDriver::tapAt(QPointF(160, 400));
        QCOMPARE(journal.heard, QStringList({"begin"}));

        // Another field taking the keyboard makes this one give it up.
        auto *other = new TextField(QRectF(10, 60, 300, 40));
        root()->addSubview(other);
        // Tapping another field moves the keyboard to it, which must end this field's editing with
        // its text as it stands.
        QVERIFY(UiTestDriver::tap(other));
        QCOMPARE(journal.heard, QStringList({"begin", "end:1380013"}));
        QVERIFY(other->isFirstResponder());

        // Removal from the window ends the editing of a field that has the keyboard.
        journal.heard.clear();
        // heard was cleared first, so this phase logs only its own begin and end.
        QVERIFY(field->becomeFirstResponder());
        field->removeFromSuperview();
        QCOMPARE(journal.heard, QStringList({"begin", "end:1380013"}));
        // The field has left its superview, so it is deleted here directly.
        delete field;
    }

    void returnKeyAsksTheDelegateAndChangesCanBeRefused()
    {
        auto *field = new TextField(QRectF(10, 10, 300, 40));
        FieldJournal journal;
        journal.resignOnReturn = true;
        journal.maxDigitsOnly = true;
        field->setDelegate(&journal);
        field->setKeyboardType(KeyboardType::NumberPad);
        root()->addSubview(field);
        // The delegate refuses the "a", so three digits remain.
        UiTestDriver::typeText(field, "12a3");
        QCOMPARE(field->text(), QStringLiteral("123"));
        // Return asks the delegate, which resigns, so end follows return and the field loses the
        // keyboard.
        UiTestDriver::pressReturn(field);
        QCOMPARE(journal.heard, QStringList({"begin", "return", "end:123"}));
        QVERIFY(!field->isFirstResponder());
    }

    void clearButtonEmptiesTheField()
    {
        auto *field = new TextField(QRectF(10, 10, 300, 40));
        field->setClearButtonMode(TextFieldViewMode::Always);
        field->setText("13800138000");
        root()->addSubview(field);
        // In Always mode the button shows over text. After the tap empties the field, it is
        // reported hidden.
        QVERIFY(field->isClearButtonShown());
        QVERIFY(UiTestDriver::tap(field, field->clearButtonRect().center()));
        QCOMPARE(field->text(), QString(""));
        QVERIFY(!field->isClearButtonShown());
    }

    void textViewPostsChangesOfTheCustomerOnly()
    {
        auto *tv = new TextView(QRectF(10, 60, 300, 90));
        root()->addSubview(tv);
        QList<QObject *> objects;
        // Its address only identifies the observer so it can be removed afterwards.
        int marker = 0;
        NotificationCenter::defaultCenter().addObserver(
            &marker, TextView::TextDidChangeNotification,
            [&](const Notification &n) { objects << n.object.value<QObject *>(); });
        // Text set in code posts no TextDidChange; only typing does.
        tv->setText("非常满意");
        QCOMPARE(objects.size(), 0);
        UiTestDriver::typeText(tv, "ok");
        NotificationCenter::defaultCenter().removeObserver(&marker);
        // Two typed characters post two notifications, each with the text view as its object.
        QCOMPARE(objects.size(), 2);
        QCOMPARE(objects.first(), tv);
        QCOMPARE(tv->text(), QStringLiteral("非常满意ok"));
        QVERIFY(tv->resignFirstResponder());
    }

    void recognisersHearTapsAndLongPressesWhileEnabled()
    {
        auto *panel = new View(QRectF(0, 200, 320, 200));
        root()->addSubview(panel);
        auto *field = new TextField(QRectF(10, 10, 300, 40));
        panel->addSubview(field);
        int taps = 0;
        // The tap ends editing inside the panel, so the field made first responder below must lose
        // the keyboard.
        auto *tap = new TapGestureRecognizer([&] {
            ++taps;
            panel->endEditing(true);
        });
        panel->addGestureRecognizer(tap);
        QVERIFY(field->becomeFirstResponder());
        QVERIFY(UiTestDriver::tap(panel, QPointF(160, 150)));
        QCOMPARE(taps, 1);
        QVERIFY(!field->isFirstResponder());
        // Disabled, the recogniser stays attached but hears nothing.
        tap->setEnabled(false);
        UiTestDriver::tap(panel, QPointF(160, 150));
        QCOMPARE(taps, 1);

        QList<GestureRecognizerState> states;
        auto *press = new LongPressGestureRecognizer([&](GestureRecognizer *r) { states << r->state(); });
        panel->addGestureRecognizer(press);
        // 0.3 s is under the press time the recogniser needs and 0.6 s is over it. A recognised
        // press reports Began, then Ended on lift.
        QVERIFY(UiTestDriver::longPress(panel, 0.3)); // too short
        QCOMPARE(states.size(), 0);
        QVERIFY(UiTestDriver::longPress(panel, 0.6));
        QCOMPARE(states, QList<GestureRecognizerState>({GestureRecognizerState::Began, GestureRecognizerState::Ended}));
    }

    // A tap the recogniser takes ends the touch for the scroll view around it too: the
    // pointer moving on afterwards scrolls nothing.
    void recognisedTapLeavesTheScrollViewIdle()
    {
        auto *scroll = new ScrollView(QRectF(0, 100, 320, 300));
        scroll->setContentSize(QSizeF(320, 1000));
        root()->addSubview(scroll);
        auto *row = new View(QRectF(0, 0, 320, 44));
        scroll->addSubview(row);
        int taps = 0;
        row->addGestureRecognizer(new TapGestureRecognizer([&] { ++taps; }));
        QVERIFY(UiTestDriver::tap(row));
        QCOMPARE(taps, 1);
        Window *w = Window::keyWindow();
        // The pointer moves up by 100 with no button held; a scroll view still tracking the
        // earlier touch would scroll here.
        QTest::mouseMove(w->windowHandle(), QPoint(160, 300));
        QTest::mouseMove(w->windowHandle(), QPoint(160, 200));
        UiTestDriver::waitForMainQueue();
        QVERIFY(!scroll->isDragging());
        QCOMPARE(scroll->contentOffset(), QPointF(0, 0));
        // A real drag still scrolls.
        UiTestDriver::drag(QPointF(160, 350), QPointF(160, 250));
        UiTestDriver::settle();
        QVERIFY(scroll->contentOffset().y() > 0);
        QCOMPARE(taps, 1);
    }

    void animationsRunOnTheVirtualClock()
    {
        auto *pin = new ImageView(QRectF(100, 100, 40, 40));
        root()->addSubview(pin);
        bool finished = false;
        Animations::animateWithDuration_animations_completion(
            0.4, [&] { pin->setFrame(QRectF(100, 300, 40, 40)); }, [&](bool) { finished = true; });
        QCOMPARE(pin->frame(), QRectF(100, 300, 40, 40)); // the target at once, as on the phone
        QVERIFY(!finished);
        UiTestDriver::settle(0.2);
        // The model frame jumped to the target at once, while the drawn geometry is still partway
        // there 0.2 s in.
        QVERIFY(pin->geometry().y() > 100 && pin->geometry().y() < 300); // on its way
        QVERIFY(!finished);
        // 0.2 + 0.3 = 0.5 s passes the 0.4 s duration, so the completion has run and the view
        // stands at its target.
        UiTestDriver::settle(0.3);
        QVERIFY(finished);
        QCOMPARE(pin->geometry().y(), 300);

        // A turning ring: once a second, for as long as it repeats; then it stops by itself.
        BasicAnimation turn = BasicAnimation::animationWithKeyPath("transform.rotation.z");
        turn.toValue = 2 * M_PI;
        turn.duration = 1.0;
        // Two repeats of one second end the animation after 2 s. At 0.25 s the angle is 2π scaled
        // by the timing curve a quarter of the way through.
        turn.repeatCount = 2;
        pin->layer()->addAnimation_forKey(turn, "rotation");
        UiTestDriver::settle(0.25);
        const double expected = 2 * M_PI * MediaTimingFunction::defaultFunction().valueAt(0.25);
        QVERIFY2(qAbs(pin->layer()->presentationRotation() - expected) < 0.2,
                 qPrintable(QString::number(pin->layer()->presentationRotation())));
        // 0.25 + 2.0 passes the two seconds, so the animation is gone and the presented rotation
        // is back to the model's 0.
        UiTestDriver::settle(2.0);
        QVERIFY(pin->layer()->animationKeys().isEmpty());
        QCOMPARE(pin->layer()->presentationRotation(), 0.0);
    }

    // What a layer animation moves or turns is painted again where it was: the window
    // shows, frame by frame and after the end, what a full render of it draws (no trail
    // of cards behind a dropping pin, no picture left where the animation ended).
    void layerAnimationsLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("drop") << "position.y" << 50.0 << 300.0;
        QTest::newRow("slide") << "position.x" << 300.0 << 40.0;
        QTest::newRow("turn") << "transform.rotation.z" << 0.0 << M_PI / 3;
    }
    void layerAnimationsLeaveNothingBehind()
    {
        QFETCH(QString, keyPath);
        QFETCH(double, from);
        QFETCH(double, to);
        // A dark card with a yellow face inset, so any trace left where it has been shows as a
        // colour the render lacks.
        auto *card = new View(QRectF(98, 400, 124, 54));
        card->setBackgroundColor(Qt::darkBlue);
        auto *face = new View(QRectF(2, 1, 46, 46));
        face->setBackgroundColor(Qt::yellow);
        card->addSubview(face);
        root()->addSubview(card);
        UiTestDriver::settle(0.1);
        BasicAnimation move = BasicAnimation::animationWithKeyPath(keyPath);
        move.fromValue = from;
        move.toValue = to;
        move.duration = 0.5;
        card->layer()->addAnimation_forKey(move, "basic");
        // Forty steps of Clock::advance(16) must carry the clock past the 0.5 s duration, since
        // the animation keys are expected empty afterwards. Each step compares shown and rendered
        // images, so traces left during or after the motion fail.
        for (int frame = 0; frame < 40; ++frame) {
            Clock::advance(16);
            if (!UiTestDriver::failIfShownDiffersFromRender())
                return;
        }
        QVERIFY(card->layer()->animationKeys().isEmpty());
    }

    void controlsReportTheStateTheyLeft()
    {
        auto *c = new StateJournal(QRectF(10, 100, 100, 44));
        root()->addSubview(c);
        QVERIFY(UiTestDriver::tap(c)); // highlighted while down, normal again after
        c->setSelected(true);
        c->setSelected(true); // no change, no report
        c->setEnabled(false);
        QCOMPARE(c->state(), ControlStates(ControlState::Selected | ControlState::Disabled));
        // States are bits: highlighted 1, disabled 2, selected 4. The tap gives 0->1 and 1->0,
        // selecting gives 0->4, the repeated select adds nothing, and disabling gives 4->6.
        QCOMPARE(c->heard, QStringList({"0->1", "1->0", "0->4", "4->6"}));
        c->heard.clear();
        // Disabled, the control does not highlight, so no change is reported.
        QVERIFY(UiTestDriver::tap(c)); // a disabled control does not light up
        QVERIFY(c->heard.isEmpty());
    }

    void animationsEndWithWhatHoldsThem()
    {
        auto *pin = new ImageView(QRectF(100, 100, 40, 40));
        root()->addSubview(pin);
        QStringList done;
        Animations::animateWithDuration_animations_completion(
            0.4, [&] { pin->setFrame(QRectF(100, 300, 40, 40)); }, [&](bool) { done << "first"; });
        // 0.1 s into the first animation, it is replaced before it finishes.
        UiTestDriver::settle(0.1);
        // Animated anew, the frame leaves the first animation behind: it ends unfinished
        // and counts no longer.
        Animations::animateWithDuration_animations_completion(
            0.4, [&] { pin->setFrame(QRectF(0, 0, 40, 40)); }, [&](bool) { done << "second"; });
        // A block that moves nothing still runs its course.
        Animations::animateWithDuration_animations_completion(
            0.2, [] {}, [&](bool) { done << "empty"; });
        // Both later animations start at 0.1 s: empty ends at 0.3 s and second at 0.5 s. Settling
        // 0.6 s therefore runs both to completion in that order.
        UiTestDriver::settle(0.6);
        QCOMPARE(done, QStringList({"empty", "second"}));
        QCOMPARE(Animations::runningCount(), 0);
        QCOMPARE(pin->geometry().topLeft(), QPoint(0, 0));

        // The view goes: so does its animation.
        Animations::animateWithDuration_animations_completion(
            0.4, [&] { pin->setAlpha(0); }, [&](bool) { done << "gone"; });
        QCOMPARE(Animations::runningCount(), 1);
        // Deleting the view drops its running animation at once, so its completion never adds
        // "gone".
        delete pin;
        QCOMPARE(Animations::runningCount(), 0);
        UiTestDriver::settle(0.6);
        QCOMPARE(done.last(), QStringLiteral("second"));

        int ticks = 0;
        {
            // Animator::start calls the callback on each tick while it returns true; the handle
            // goes out of scope at the closing brace.
            AnimationHandle handle = Animator::start([&](qint64) {
                ++ticks;
                return true;
            });
            UiTestDriver::settle(0.05);
            QVERIFY(handle.isRunning());
        }
        // Once the handle is gone no more ticks arrive and no animator remains, so leaving its
        // scope stops the animation.
        const int seen = ticks;
        QVERIFY(seen > 0);
        UiTestDriver::settle(0.1);
        QCOMPARE(ticks, seen);
        QCOMPARE(Animator::count(), 0);
    }
};

VEROLT_UI_TEST_MAIN(TestControls)
#include "tst_Controls.moc"
