// The five rating stars: how a level shows as empty, half and full stars, and how a
// touch or a drag across the stars sets the level and tells the host.
#include "platform/foundation/Bundle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/ViewController.h"
#include "ui/RatingView.h"

#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "core/LogCapture.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// File names of the three star pictures, passed to set-up as empty, half and full.
const QString Empty = QStringLiteral("s_star_k.png");
const QString Half = QStringLiteral("s_star_h.png");
const QString Full = QStringLiteral("s_star.png");

// A QObject, so that a star view left in the window never calls a recorder that is gone.
struct RatingRecorder : QObject, RatingViewDelegate
{
    // Every level passed to ratingChanged, in call order, so tests can check both count and order.
    QList<float> levels;
    void ratingChanged(float newRating) override { levels.append(newRating); }
};

// What the five stars show, left to right: E empty, H half, F full, ? anything else.
QString starPattern(const RatingView *view)
{
    QString out;
    for (const ImageView *star : {view->s1(), view->s2(), view->s3(), view->s4(), view->s5()}) {
        const Image shown = star->image();
        // Full is checked first; a star reads H only if its picture differs from the empty one, so
        // when the half picture equals the empty picture the star reads E.
        if (shown == view->fullySelectedImage())
            out += u'F';
        else if (shown == view->partlySelectedImage() && !(shown == view->unselectedImage()))
            out += u'H';
        else if (shown == view->unselectedImage())
            out += u'E';
        else
            out += u'?';
    }
    return out;
}

// The screen of the evaluation kind: stars that take touches, with the host as delegate.
struct StarsScreen
{
    ViewController *controller = new ViewController;
    // Set-up replaces this size from the pictures and keeps only the origin, so the strip ends up
    // 144 by 14.4.
    RatingView *stars = new RatingView(QRectF(80, 100, 100, 40)); // clear of the status bar
    RatingRecorder recorder;

    StarsScreen()
    {
        controller->view()->setBackgroundColor(Qt::white);
        stars->setImagesDeselected_partlySelected_fullSelected_andDelegate(Empty, Half, Full, &recorder);
        controller->view()->addSubview(stars);
        // Shown as the window's root, so taps and drags go through the window to the stars.
        UiTestDriver::showRoot(controller);
    }
    // Converts a point in the star strip to window coordinates (nullptr means the window); y = 5
    // lies inside the 14.4-point-high strip.
    QPointF inWindow(double x) const { return stars->convertPoint_toView(QPointF(x, 5), nullptr); }
};

} // namespace

class TestRatingView : public QObject
{
    Q_OBJECT

private slots:
    // The cell-size test points the bundle at a temporary directory that is deleted when the test
    // ends, so the root is reset after each test.
    void cleanup() { Bundle::setResourceRootForTesting(QString()); }

    void setUpSizesCellsFromTheStarPictures()
    {
        RatingRecorder recorder;
        RatingView view(QRectF(80, 14, 100, 40));
        view.setImagesDeselected_partlySelected_fullSelected_andDelegate(Empty, Half, Full, &recorder);

        // Our star pictures are 20 x 20 points: cells of 24, stars drawn at half a cell.
        QCOMPARE(view.cellWidth(), 24.0);
        QCOMPARE(view.cellHeight(), 24.0);
        // The five stars must be the view's only subviews, in order, each half a cell wide (12) at
        // x = 12k, and not taking touches, so touches reach the rating view.
        const QList<ImageView *> stars{view.s1(), view.s2(), view.s3(), view.s4(), view.s5()};
        QCOMPARE(view.subviews().size(), 5);
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(view.subviews().at(k), stars.at(k));
            QCOMPARE(stars.at(k)->frame(), QRectF(12.0 * k, 0, 12, 12));
            QVERIFY(!stars.at(k)->isUserInteractionEnabled());
        }
        QCOMPARE(view.frame().topLeft(), QPointF(80, 14));
        // The frame is six cells wide (6 × 24 = 144) and 0.6 of a cell high (24 × 0.6 = 14.4),
        // compared with a tolerance because 14.4 is not exact in binary.
        QCOMPARE(view.frame().width(), 144.0);
        QVERIFY(qAbs(view.frame().height() - 14.4) < 1e-9);
        // Set-up shows no level and tells nobody.
        QCOMPARE(starPattern(&view), QStringLiteral("EEEEE"));
        QCOMPARE(view.rating(), 0);
        QVERIFY(recorder.levels.isEmpty());
    }

    void cellTakesTheLargestOfThePictures()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("images"));
        const auto write = [&](const QString &name, QSize size) {
            QImage img(size, QImage::Format_ARGB32);
            img.fill(Qt::red);
            QVERIFY(img.save(root.filePath("images/" + name)));
        };
        // The widest and tallest sizes come from different pictures: the cell is the largest width
        // plus 4 (30 → 34) by the largest height plus 4 (26 → 30).
        write("wide_full.png", QSize(30, 10));
        write("tall_empty.png", QSize(10, 26));
        write("small_half.png", QSize(8, 8));
        Bundle::setResourceRootForTesting(root.path());

        RatingView view(QRectF(5, 6, 1, 1));
        view.setImagesDeselected_partlySelected_fullSelected_andDelegate("tall_empty.png", "small_half.png",
                                                                         "wide_full.png", nullptr);
        QCOMPARE(view.cellWidth(), 34.0);
        QCOMPARE(view.cellHeight(), 30.0);
        // Star 5 sits at 4 half-cells, 4 × 17 = 68, and the frame is 6 × 34 = 204 wide and 30 ×
        // 0.6 = 18 high.
        QCOMPARE(view.s5()->frame(), QRectF(68, 0, 17, 15));
        QCOMPARE(view.frame(), QRectF(5, 6, 204, 18));
    }

    void displayShowsHalfStars_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("stars");
        // A level shows level / 2 full stars plus a half star when it is odd, e.g. 7 gives three
        // full stars, a half star and an empty one, FFFHE; values outside 0..10 are clamped for
        // display only.
        QTest::newRow("below zero") << -3 << "EEEEE";
        QTest::newRow("0") << 0 << "EEEEE";
        QTest::newRow("1") << 1 << "HEEEE";
        QTest::newRow("2") << 2 << "FEEEE";
        QTest::newRow("3") << 3 << "FHEEE";
        QTest::newRow("4") << 4 << "FFEEE";
        QTest::newRow("5") << 5 << "FFHEE";
        QTest::newRow("6") << 6 << "FFFEE";
        QTest::newRow("7") << 7 << "FFFHE";
        QTest::newRow("8") << 8 << "FFFFE";
        QTest::newRow("9") << 9 << "FFFFH";
        QTest::newRow("10") << 10 << "FFFFF";
        QTest::newRow("above ten") << 12 << "FFFFF";
    }

    void displayShowsHalfStars()
    {
        QFETCH(int, level);
        QFETCH(QString, stars);
        RatingRecorder recorder;
        RatingView view;
        view.setImagesDeselected_partlySelected_fullSelected_andDelegate(Empty, Half, Full, &recorder);
        view.displayRating(9); // something else first: a new level repaints every star
        view.displayRating(level);
        QCOMPARE(starPattern(&view), stars);
        QCOMPARE(view.rating(), level); // kept as given, even outside 0..10
        // displayRating tells the delegate on every call, including the first.
        QCOMPARE(recorder.levels, (QList<float>{9.0f, float(level)}));
    }

    void displayTellsTheDelegateEveryTime()
    {
        RatingRecorder recorder;
        RatingView view;
        view.setImagesDeselected_partlySelected_fullSelected_andDelegate(Empty, Half, Full, &recorder);
        view.displayRating(7);
        // Repeating the same level is told again, unlike a touch on the level already shown.
        view.displayRating(7);
        QCOMPARE(recorder.levels, (QList<float>{7.0f, 7.0f}));
    }

    void withoutHalfPictureOddLevelsEndInAnEmptyStar()
    {
        RatingView view;
        // With no half picture, 7 shows three full stars and the fourth star shows the empty
        // picture.
        view.setImagesDeselected_partlySelected_fullSelected_andDelegate(Empty, QString(), Full, nullptr);
        view.displayRating(7);
        const QList<ImageView *> stars{view.s1(), view.s2(), view.s3(), view.s4(), view.s5()};
        for (int k = 0; k < 3; ++k)
            QCOMPARE(stars.at(k)->image(), view.fullySelectedImage());
        QCOMPARE(stars.at(3)->image(), view.unselectedImage());
        QCOMPARE(stars.at(4)->image(), view.unselectedImage());
    }

    void displayBeforeSetUpIsForgottenBySetUp()
    {
        RatingView view;
        // Before set-up the level is stored but there are no stars to show it.
        view.displayRating(6);
        QCOMPARE(view.rating(), 6);
        QVERIFY(view.s1() == nullptr);
        view.setImagesDeselected_partlySelected_fullSelected_andDelegate(Empty, Half, Full, nullptr);
        QCOMPARE(view.rating(), 0);
        QCOMPARE(starPattern(&view), QStringLiteral("EEEEE"));
    }

    void repeatedSetUpReplacesTheStars()
    {
        RatingRecorder first, second;
        RatingView view;
        view.setImagesDeselected_partlySelected_fullSelected_andDelegate(Empty, Half, Full, &first);
        // QPointer turns null once the old star is deleted.
        QPointer<ImageView> oldStar = view.s3();
        view.displayRating(8);
        view.setImagesDeselected_partlySelected_fullSelected_andDelegate(Empty, Half, Full, &second);

        // A reused list cell must not pile up stars.
        QCOMPARE(view.subviews().size(), 5);
        QVERIFY(!view.subviews().contains(oldStar.data()));
        // The old stars are deleted only when deferred deletes are processed, so they are flushed
        // before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(oldStar.isNull());
        QCOMPARE(view.rating(), 0);
        QCOMPARE(starPattern(&view), QStringLiteral("EEEEE"));
        view.displayRating(3);
        // Set-up replaces the delegate: the first recorder saw only 8, and the second sees only
        // what came after set-up.
        QCOMPARE(first.levels, QList<float>{8.0f});
        QCOMPARE(second.levels, QList<float>{3.0f});
    }

    void touchSetsTheLevelOfTheHalfStarUnderIt_data()
    {
        // Cells are 24 points: star k spans x = 12(k - 1) .. 12k, each half 6 points.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("told");
        // Each row follows level = ceil(x / 6), at most 10: x = 35 gives 5.83, so 6; x = 6 gives
        // exactly 1; x = 120 caps at 10.
        QTest::newRow("left edge: no star") << 4 << 0 << 0 << true;
        QTest::newRow("star 1, left half") << 0 << 3 << 1 << true;
        QTest::newRow("star 1, left half's last point") << 0 << 6 << 1 << true;
        QTest::newRow("star 1, right half") << 0 << 7 << 2 << true;
        QTest::newRow("star 2, left half") << 0 << 13 << 3 << true;
        QTest::newRow("star 3, right half") << 0 << 35 << 6 << true;
        QTest::newRow("star 4, left half") << 0 << 40 << 7 << true;
        QTest::newRow("star 5, left half") << 0 << 50 << 9 << true;
        QTest::newRow("star 5, right half") << 0 << 57 << 10 << true;
        QTest::newRow("right of the stars") << 0 << 120 << 10 << true;
        // A touch on the level already shown does not tell the delegate.
        QTest::newRow("same level as shown") << 7 << 40 << 7 << false;
        QTest::newRow("lower than shown") << 10 << 15 << 3 << true;
    }

    void touchSetsTheLevelOfTheHalfStarUnderIt()
    {
        QFETCH(int, before);
        QFETCH(int, x);
        QFETCH(int, level);
        QFETCH(bool, told);
        StarsScreen screen;
        screen.stars->displayRating(before);
        screen.recorder.levels.clear();
        // Collects log lines during the tap, so the logged rating line can be compared.
        LogCapture log;

        QVERIFY(UiTestDriver::tap(screen.stars, QPointF(x, 5)));

        QCOMPARE(screen.stars->rating(), level);
        if (told)
            QCOMPARE(screen.recorder.levels, QList<float>{float(level)});
        else
            QVERIFY(screen.recorder.levels.isEmpty());
        // The press and the release each rate and log the same line.
        const QString line = QStringLiteral("*** newrating：%1 ; width:24.000000 ;ptx：%2.000000").arg(level).arg(x);
        const QStringList rated = log.lines().filter(QStringLiteral("*** newrating"));
        // Both the press and the release must have logged a rating line.
        QVERIFY(rated.size() >= 2);
        for (const QString &l : rated)
            QCOMPARE(l, line);
    }

    void dragAcrossTheStarsRaisesTheLevelStepByStep()
    {
        StarsScreen screen;
        screen.stars->displayRating(0);
        screen.recorder.levels.clear();
        // Drags from x = 2 to x = 58 in 28 steps; the level climbs to 10 and only changes are
        // reported.
        UiTestDriver::drag(screen.inWindow(2), screen.inWindow(58), 28);
        QCOMPARE(screen.stars->rating(), 10);
        QCOMPARE(starPattern(screen.stars), QStringLiteral("FFFFF"));
        // Each level reached is told once, in order, never a repeat of the previous one.
        const QList<float> told = screen.recorder.levels;
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last(), 10.0f);
        for (int i = 1; i < told.size(); ++i)
            QVERIFY2(told.at(i) > told.at(i - 1), qPrintable(QString::number(told.at(i))));
    }

    void touchesOffOrBeforeSetUpChangeNothing()
    {
        StarsScreen screen;
        screen.stars->displayRating(4);
        screen.recorder.levels.clear();
        screen.stars->setUserInteractionEnabled(false); // how the display-only hosts use it
        // Tapped at x = 57, which would give level 10 if touches were taken; with interaction off,
        // level 4 stays.
        UiTestDriver::tap(screen.stars, QPointF(57, 5));
        QCOMPARE(screen.stars->rating(), 4);
        QVERIFY(screen.recorder.levels.isEmpty());

        auto *bare = new RatingView(QRectF(10, 100, 100, 20));
        screen.controller->view()->addSubview(bare);
        // A view that was never set up receives the tap but has no cells, so its rating stays 0.
        QVERIFY(UiTestDriver::tap(bare, QPointF(50, 10)));
        QCOMPARE(bare->rating(), 0);
    }

    void picture()
    {
        StarsScreen screen;
        screen.stars->displayRating(7);
        const QImage shot = ScreenCapture::grab(screen.stars);
        QVERIFY(!ScreenCapture::save(shot, "rating-view-7").isEmpty());
        // Star 1 is filled in gold at its centre; star 5 is white inside.
        const QColor full = ScreenCapture::colorAt(shot, QPointF(6, 6));
        QVERIFY2(full.red() > 200 && full.blue() < 100, qPrintable(full.name()));
        const QColor empty = ScreenCapture::colorAt(shot, QPointF(54, 7));
        QVERIFY2(empty.blue() > 200, qPrintable(empty.name()));
    }
};

VEROLT_UI_TEST_MAIN(TestRatingView)
#include "tst_RatingView.moc"
