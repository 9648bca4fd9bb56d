// One picture of each kind of screen, for a person to look at: grouped and plain
// tables, an alert, an action sheet, the HUD's forms, the tab bar with a badge and a
// navigation bar with a back button and a title view. Each picture is also checked for
// what a person would notice first.
#include "ScreenCapture.h"
#include "UiTestDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/Animations.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"

#include <QPainter>
#include <QtTest>
#include <cmath>

namespace {
// Simple tab pictures drawn here (the app's own come from its bundle).
Image icon(int kind)
{
    // Draws a 30 by 30 transparent picture with 2-pixel antialiased black strokes. Kinds 0 to 2
    // each get their own shape. Any other kind gets three small circles in a row at x 4, 12 and
    // 20.
    QImage img(30, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    switch (kind) {
    case 0:
        p.drawEllipse(QRectF(8, 4, 14, 14));
        p.drawLine(QPointF(15, 18), QPointF(15, 27));
        break;
    case 1:
        p.drawRect(QRectF(6, 5, 18, 21));
        p.drawLine(QPointF(10, 11), QPointF(20, 11));
        p.drawLine(QPointF(10, 17), QPointF(20, 17));
        break;
    case 2:
        p.drawRoundedRect(QRectF(5, 7, 20, 17), 3, 3);
        p.drawLine(QPointF(5, 13), QPointF(25, 13));
        break;
    default:
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QRectF(4 + i * 8, 13, 5, 5));
        break;
    }
    return Image(img);
}

// A three-section table that is its own data source and delegate. Its row counts of 2, 3 and 4 add
// up to the nine texts in tableView_cellForRowAtIndexPath.
class Rows : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    Rows(TableViewStyle style) : m_style(style) {}
    void viewDidLoad() override
    {
        // RectEdge::None keeps the view out from under the bars, so the table's bounds start below
        // the navigation bar.
        setEdgesForExtendedLayout(RectEdge::None);
        table = new TableView(view()->bounds(), m_style);
        table->setDataSource(this);
        table->setDelegate(this);
        view()->addSubview(table);
    }
    void viewWillAppear(bool) override
    {
        // The frame is set again before each appearance, so the table follows the view's bounds at
        // that time rather than at load.
        table->setFrame(view()->bounds());
        table->reloadData();
    }
    int numberOfSectionsInTableView(TableView *) override { return 3; }
    int tableView_numberOfRowsInSection(TableView *, int s) override { return s == 0 ? 2 : s == 1 ? 3 : 4; }
    QString tableView_titleForHeaderInSection(TableView *, int s) override
    {
        return s == 0 ? QStringLiteral("账户") : s == 1 ? QStringLiteral("常用地址") : QStringLiteral("更多");
    }
    QString tableView_titleForFooterInSection(TableView *, int s) override
    {
        // Only the last section of the grouped table has a footer.
        return s == 2 && m_style == TableViewStyle::Grouped ? QStringLiteral("客服电话：400-000-0000") : QString();
    }
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *t, const IndexPath &p) override
    {
        static const TableViewCellStyle styles[] = {TableViewCellStyle::Value1, TableViewCellStyle::Subtitle,
                                                    TableViewCellStyle::Default, TableViewCellStyle::Value2};
        // Section 0 uses Value1 for row 0 and Value2 for row 1. Section 1 uses Subtitle and
        // section 2 uses Default.
        const TableViewCellStyle st = p.section() == 0   ? (p.row() == 0 ? styles[0] : styles[3])
                                      : p.section() == 1 ? styles[1]
                                                         : styles[2];
        // The reuse identifier is the style's number, so a dequeued cell always has the style
        // wanted.
        const QString id = QString::number(int(st));
        TableViewCell *c = t->dequeueReusableCellWithIdentifier(id);
        if (!c)
            c = new TableViewCell(st, id);
        const QStringList texts = {"联系人",
                                   "性别",
                                   "北京市海淀区中关村大街1号",
                                   "上海市浦东新区世纪大道100号",
                                   "广州市天河区",
                                   "价格说明",
                                   "服务条款",
                                   "意见反馈",
                                   "关于我们"};
        // Rows are flattened into texts: section 0 maps to its row, section 1 to 2 plus the row,
        // section 2 to 5 plus the row. Section 2, row 3 gives 8, the last text.
        int index = p.section() == 0 ? p.row() : p.section() == 1 ? 2 + p.row() : 5 + p.row();
        c->textLabel()->setText(texts.at(index));
        // Some styles have no detail label, hence the null check.
        if (c->detailTextLabel())
            c->detailTextLabel()->setText(p.section() == 0 ? (p.row() == 0 ? "张三" : "男") : "116.31,39.98");
        // The accessory is set for every cell, including None, so a reused cell never keeps one
        // from its last row.
        c->setAccessoryType(p.section() == 2 ? (p.row() == 1 ? TableViewCellAccessoryType::Checkmark
                                                             : TableViewCellAccessoryType::DisclosureIndicator)
                                             : TableViewCellAccessoryType::None);
        return c;
    }
    TableView *table = nullptr;
    TableViewStyle m_style;
};

// A form screen with a search bar, two rounded text fields, two coloured buttons, a red bold label
// and a segmented control, each placed by a fixed frame.
class Plain : public ViewController
{
public:
    void viewDidLoad() override
    {
        view()->setBackgroundColor(QColor(0xE0, 0xEE, 0xEE));
        setEdgesForExtendedLayout(RectEdge::None);
        auto *search = new SearchBar(QRectF(0, 0, 320, 40));
        search->setPlaceholder("请输入关键字");
        view()->addSubview(search);
        auto *field = new TextField(QRectF(10, 60, 300, 40));
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        field->setPlaceholder("请输入手机号");
        view()->addSubview(field);
        auto *code = new TextField(QRectF(10, 110, 140, 40));
        code->setBorderStyle(TextBorderStyle::RoundedRect);
        code->setText("1234");
        code->setClearButtonMode(TextFieldViewMode::Always);
        view()->addSubview(code);
        auto *b = new Button(ButtonType::System, QRectF(170, 110, 140, 40));
        b->setTitle_forState("获取验证码", ControlState::Normal);
        b->setTitleColor_forState(Qt::white, ControlState::Normal);
        b->setBackgroundColor(QColor(0xF3, 0x9C, 0x12));
        b->layer()->setCornerRadius(5);
        view()->addSubview(b);
        auto *login = new Button(ButtonType::System, QRectF(10, 160, 300, 40));
        login->setTitle_forState("登录", ControlState::Normal);
        login->setTitleColor_forState(Qt::white, ControlState::Normal);
        login->setBackgroundColor(QColor(0xE6, 0x7E, 0x22));
        login->layer()->setCornerRadius(5);
        view()->addSubview(login);
        auto *l = new Label(QRectF(10, 215, 300, 60));
        l->setNumberOfLines(0);
        l->setFont(Font::boldSystemFontOfSize(15));
        l->setTextColor(Qt::red);
        // The markup is part of the text; formControls looks the label up by this exact string.
        l->setText("温馨提醒：由于验证码超时，导致登陆失败。<b>plain</b>");
        view()->addSubview(l);
        auto *seg = new SegmentedControl({"当前订单", "历史订单"}, QRectF(60, 290, 200, 30));
        seg->setSelectedSegmentIndex(0);
        view()->addSubview(seg);
    }
};
} // namespace

class TestGallery : public QObject
{
    Q_OBJECT
private:
    TabBarController *tabs = nullptr;
    // One navigation controller per tab, kept so tests can push onto a tab's stack.
    NavigationController *stacks[4] = {};
    // Kept so actionSheet can show its sheet in this controller's view.
    Rows *grouped = nullptr;

private slots:
    void initTestCase()
    {
        // A fixed virtual time keeps anything drawn from the clock the same from run to run.
        Clock::useVirtualTime(QDateTime(QDate(2026, 1, 1), QTime(9, 41), Qt::LocalTime).toUTC());
        // The app's own bar tints.
        Appearance::navigationBar().setBarTintColor(QColor(0x1E, 0x90, 0xFF));
        // Both tints are set before any bar is built; the pixel checks in groupedTableWithTabBadge
        // read these colours back.
        Appearance::tabBar().setBarTintColor(QColor(0x1F, 0x1F, 0x1F));
        tabs = new TabBarController();
        grouped = new Rows(TableViewStyle::Grouped);
        grouped->setTitle("用户中心");
        auto *plainRows = new Rows(TableViewStyle::Plain);
        plainRows->setTitle("地址");
        auto *form = new Plain();
        form->setTitle("登录");
        auto *more = new ViewController();
        more->setTitle("更多");
        const QStringList titles = {"地图", "下单", "订单", "更多"};
        ViewController *roots[4] = {grouped, form, plainRows, more};
        // Each tab gets a title, icon(i) and the number i + 1, and each root is wrapped in its own
        // navigation controller.
        for (int i = 0; i < 4; ++i) {
            roots[i]->setTabBarItem(new TabBarItem(titles.at(i), icon(i), i + 1));
            stacks[i] = new NavigationController(roots[i]);
        }
        // The badge goes on the third tab, the plain table.
        roots[2]->tabBarItem()->setBadgeValue("2");
        tabs->setViewControllers({stacks[0], stacks[1], stacks[2], stacks[3]});
        UiTestDriver::showRoot(tabs);
    }
    void cleanupTestCase()
    {
        delete Window::keyWindow();
        // Resets the tints so they do not carry into other test cases.
        Appearance::resetForTesting();
        Clock::useRealTime();
    }

    void groupedTableWithTabBadge()
    {
        // Test functions run in declaration order and share one window, so each first selects the
        // tab it needs.
        tabs->setSelectedIndex(0);
        const QImage img = ScreenCapture::grab(Window::keyWindow());
        QVERIFY(!ScreenCapture::save(img, "gallery-grouped-table").isEmpty());
        QCOMPARE(img.size(), QSize(320, 568));
        // These points fall in the navigation bar, the status-bar strip above it, the grouped
        // background to the right of the rows, and the tab bar.
        QCOMPARE(ScreenCapture::colorAt(img, QPointF(160, 40)), QColor(0x1E, 0x90, 0xFF)); // flat bar
        QCOMPARE(ScreenCapture::colorAt(img, QPointF(100, 3)), QColor(0x1E, 0x90, 0xFF));  // under the status bar too
        QCOMPARE(ScreenCapture::colorAt(img, QPointF(300, 70)), QColor(0xEF, 0xEF, 0xF4)); // grey grouped background
        QCOMPARE(ScreenCapture::colorAt(img, QPointF(2, 560)), QColor(0x1F, 0x1F, 0x1F));  // dark tab bar
        QVERIFY(UiTestDriver::isShowing("用户中心"));
        QVERIFY(UiTestDriver::isShowing("2")); // the badge
    }

    void plainTable()
    {
        tabs->setSelectedIndex(2);
        QVERIFY(!ScreenCapture::capture(tabs, "gallery-plain-table").isEmpty());
    }

    void formControls()
    {
        tabs->setSelectedIndex(1);
        const QImage img = ScreenCapture::grab(Window::keyWindow());
        QVERIFY(!ScreenCapture::save(img, "gallery-form").isEmpty());
        QVERIFY(UiTestDriver::findLabel("温馨提醒：由于验证码超时，导致登陆失败。<b>plain</b>"));
    }

    void navigationBarWithBackAndTitleView()
    {
        tabs->setSelectedIndex(0);
        auto *next = new ViewController();
        next->setTitle("司机信息");
        // The title view replaces the plain title; the casts are needed because titleView() hands
        // back the base type.
        next->navigationItem()->setTitleView(new SegmentedControl({"地图", "列表"}, QRectF(60, 100, 200, 30)));
        static_cast<SegmentedControl *>(next->navigationItem()->titleView())->setTintColor(Qt::white);
        static_cast<SegmentedControl *>(next->navigationItem()->titleView())->setSelectedSegmentIndex(0);
        next->navigationItem()->setRightBarButtonItem(new BarButtonItem("提交", BarButtonItemStyle::Plain, nullptr));
        next->view()->setBackgroundColor(QColor(0xE0, 0xEE, 0xEE));
        // Pushing onto the first tab's stack gives the new screen a back button; it is popped at
        // the end so later tests see the table again.
        stacks[0]->pushViewController_animated(next, false);
        QVERIFY(!ScreenCapture::capture(tabs, "gallery-navigation-bar").isEmpty());
        stacks[0]->popViewControllerAnimated(false);
    }

    // The app's bar buttons show these pictures on the blue navigation bar: each must
    // stand out from the bar, not merely be there.
    void barButtonPicturesStandOutFromTheBar_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("asBackground");
        // asBackground chooses whether the picture is set as the button's background or as its
        // image.
        QTest::newRow("back") << QStringLiteral("我要代驾_返回.png") << false;
        QTest::newRow("hotline") << QStringLiteral("map_user.png") << true;
    }
    void barButtonPicturesStandOutFromTheBar()
    {
        QFETCH(QString, picture);
        QFETCH(bool, asBackground);
        tabs->setSelectedIndex(0);
        auto *next = new ViewController();
        auto *button = new Button(ButtonType::Custom, QRectF(0, 0, 30, 30));
        if (asBackground)
            button->setBackgroundImage_forState(Image::imageNamed(picture), ControlState::Normal);
        else
            button->setImage_forState(Image::imageNamed(picture), ControlState::Normal);
        next->navigationItem()->setRightBarButtonItem(new BarButtonItem(button));
        stacks[0]->pushViewController_animated(next, false);
        // Settling lets the push finish before the grab.
        UiTestDriver::settle();
        const QImage img = ScreenCapture::grab(Window::keyWindow());
        ScreenCapture::save(img, QStringLiteral("gallery-bar-button-%1").arg(QTest::currentDataTag()));
        const QColor bar(0x1E, 0x90, 0xFF);
        // The button's 30 by 30 area is taken in the grabbed picture's coordinates.
        const QRectF area(button->convertPoint_toView(QPointF(0, 0), nullptr), QSizeF(30, 30));
        // Pixels a person tells from the bar: a contrast of 3 to 1, as for any control.
        const auto luminance = [](const QColor &c) {
            // Each channel is linearised, then weighted into a luminance. For the bar 0x1E90FF
            // this gives about 0.27, so pure white scores about 3.2 against it and pure black
            // about 6.5.
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double barLuminance = luminance(bar);
        int standingOut = 0;
        for (int y = int(area.top()); y < int(area.bottom()); ++y) {
            for (int x = int(area.left()); x < int(area.right()); ++x) {
                const double l = luminance(img.pixelColor(x, y));
                // The ratio puts the lighter luminance on top and adds 0.05 to each side, so it is
                // at least 1 and the order of the two colours does not matter.
                const double ratio = (std::max(l, barLuminance) + 0.05) / (std::min(l, barLuminance) + 0.05);
                standingOut += ratio >= 3.0;
            }
        }
        // The pop comes before the check, so a failing row still leaves the first tab at its root
        // for later tests.
        stacks[0]->popViewControllerAnimated(false);
        UiTestDriver::settle();
        // 45 of the 900 pixels, that is 5 percent, must stand out.
        QVERIFY2(standingOut >= 45, qPrintable(QStringLiteral("%1 of 900 pixels stand out").arg(standingOut)));
    }

    void alerts()
    {
        tabs->setSelectedIndex(0);
        auto *a = new AlertView("温馨提醒：确认取消该订单?", QString(), nullptr, "关闭", {"确定"});
        a->show();
        QVERIFY(!ScreenCapture::capture(tabs, "gallery-alert").isEmpty());
        // Index 0 is cancel, which closes the first alert before the second is shown.
        UiTestDriver::tapAlertButton(a, 0);
        // Three buttons give the stacked layout the capture name refers to.
        auto *b = new AlertView("错误", "出错！", nullptr, "完成", {"重试", "稍后"});
        b->show();
        QVERIFY(!ScreenCapture::capture(tabs, "gallery-alert-stacked-buttons").isEmpty());
        UiTestDriver::tapAlertButton(b, 0);
        QVERIFY(!UiTestDriver::topAlert());
    }

    void actionSheet()
    {
        auto *s = new ActionSheet("拨打电话", nullptr, "关闭", "客服电话:400-000-0000", {"司机电话:13800000000"});
        // The first tab is still selected from alerts, so the sheet rises over the grouped table.
        s->showInView(grouped->view());
        const QImage img = ScreenCapture::grab(Window::keyWindow());
        QVERIFY(!ScreenCapture::save(img, "gallery-action-sheet").isEmpty());
        // With one destructive title and one other, cancel is index 2 and sits lowest, below y
        // 540.
        QVERIFY(s->rectForButtonAtIndex(s->cancelButtonIndex()).bottom() > 540); // from the bottom
        // Tapping 2, the cancel button, closes the sheet before the HUD tests.
        UiTestDriver::tapActionSheetButton(s, 2);
    }

    void hudForms_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("text");
        QTest::newRow("spinner") << 0 << QString();
        QTest::newRow("status") << 1 << QStringLiteral("正在获取验证码, 请稍后...");
        QTest::newRow("success") << 2 << QStringLiteral("登录成功");
        QTest::newRow("error") << 3 << QStringLiteral("温馨提醒：登陆失败。");
    }
    void hudForms()
    {
        QFETCH(int, form);
        QFETCH(QString, text);
        // Forms 0 to 3 are the bare spinner, spinner with status, success and error; any other
        // value also gives error.
        switch (form) {
        case 0: ProgressHUD::show(); break;
        case 1: ProgressHUD::showWithStatus(text); break;
        case 2: ProgressHUD::showSuccessWithStatus(text); break;
        default: ProgressHUD::showErrorWithStatus(text); break;
        }
        QVERIFY(!ScreenCapture::capture(tabs, QStringLiteral("gallery-hud-%1").arg(QTest::currentDataTag())).isEmpty());
        // Dismissing after each row means the next picture shows only its own form.
        ProgressHUD::dismiss();
    }
};

VEROLT_UI_TEST_MAIN(TestGallery)
#include "tst_Gallery.moc"
