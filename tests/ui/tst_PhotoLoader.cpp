// Drivers' photos in reused cells: the default picture at once, the photo when it
// comes, and never a photo on a view that has been handed out for another order since.
#include "UiTestDriver.h"
#include "config/Settings.h"
#include "core/SandboxScope.h"
#include "core/TestImages.h"
#include "platform/foundation/ImageCache.h"
#include "platform/foundation/UrlSession.h"
#include "platform/ui/controls/ImageView.h"
#include "ui/PhotoLoader.h"

#include <QBuffer>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QByteArray pngOf(const QColor &colour)
{
    return TestImages::png(colour, QSize(40, 40));
}

// The colour in the middle of what the view shows (the ring and corners lie outside).
QColor middleOf(ImageView *view)
{
    const QImage shown = view->image().toQImage();
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

struct PhotoServer
{
    QMutex mutex;
    QHash<QString, QByteArray> photos; // by path
    QList<QUrl> asked;
};

} // namespace

class TestPhotoLoader : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<PhotoServer> m_server;
    std::unique_ptr<SandboxScope> m_sandbox;

    int askedCount()
    {
        QMutexLocker lock(&m_server->mutex);
        return int(m_server->asked.size());
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<SandboxScope>();
        ImageCache::shared().clearForTesting();
        m_server = std::make_shared<PhotoServer>();
        std::shared_ptr<PhotoServer> server = m_server;
        UrlSession::sharedSession().setInterceptorForTesting([server](const QUrl &url) {
            QMutexLocker lock(&server->mutex);
            server->asked.append(url);
            const auto it = server->photos.constFind(url.path());
            return it == server->photos.constEnd() ? InterceptedReply::fail() : InterceptedReply::respond(*it);
        });
    }

    void cleanup()
    {
        UiTestDriver::waitForMainQueue();
        UrlSession::sharedSession().setInterceptorForTesting(nullptr);
        m_sandbox.reset();
    }

    void whichAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("relative") << QStringLiteral("photo/d1.jpg") << true;
        QTest::newRow("absolute") << QStringLiteral("http://pics.example/d1.jpg") << true;
        QTest::newRow("the server's default") << QStringLiteral("photo/driver_default.png") << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
        QTest::newRow("missing") << QString() << false;
    }
    void whichAddressesAreFetched()
    {
        QFETCH(QString, path);
        QFETCH(bool, wanted);
        QCOMPARE(PhotoLoader::wantsDownload(path), wanted);
    }

    void addressesAreAbsoluteOrUnderTheImageBaseAndEscaped()
    {
        QCOMPARE(PhotoLoader::urlForPhotoPath(QStringLiteral("http://pics.example/d1.jpg")),
                 QUrl(QStringLiteral("http://pics.example/d1.jpg")));
        QCOMPARE(PhotoLoader::urlForPhotoPath(QStringLiteral("photo/d1.jpg")).toString(),
                 ImageBaseURL + QStringLiteral("photo/d1.jpg"));
        const QByteArray wire = PhotoLoader::urlForPhotoPath(QStringLiteral("photo/王 师傅.jpg")).toEncoded();
        QVERIFY2(wire.endsWith("photo/%E7%8E%8B%20%E5%B8%88%E5%82%85.jpg"), wire.constData());
    }

    void thePhotoReplacesTheDefaultPictureWhenItComes()
    {
        m_server->photos.insert(QStringLiteral("/photo/red.png"), pngOf(Qt::red));
        ImageView view(QRectF(0, 0, 56, 56));
        PhotoLoader::showDriverPhoto(&view, QStringLiteral("photo/red.png"), QStringLiteral("LOAD:"));
        QCOMPARE(view.image().toQImage(), PhotoLoader::defaultRoundPhoto());
        QVERIFY(QTest::qWaitFor([&] { return middleOf(&view) == QColor(Qt::red); }, 5000));

        // Handed out again for the same order (a list reload): the photo stays, unfetched.
        PhotoLoader::showDriverPhoto(&view, QStringLiteral("photo/red.png"), QStringLiteral("LOAD:"));
        QCOMPARE(middleOf(&view), QColor(Qt::red));
        UiTestDriver::waitForMainQueue();
        QCOMPARE(askedCount(), 1);
    }

    void aFailedLoadKeepsTheDefaultPicture()
    {
        ImageView view(QRectF(0, 0, 56, 56));
        PhotoLoader::showDriverPhoto(&view, QStringLiteral("photo/missing.png"), QStringLiteral("LOAD:"));
        QVERIFY(QTest::qWaitFor([&] { return askedCount() == 1; }, 5000));
        UiTestDriver::waitForMainQueue();
        QCOMPARE(view.image().toQImage(), PhotoLoader::defaultRoundPhoto());
    }

    // A cell handed out for another order while its first photo was on the way.
    void anEarlierPhotoNeverLandsOnAViewThatAsksForAnotherOne()
    {
        m_server->photos.insert(QStringLiteral("/photo/red.png"), pngOf(Qt::red));
        m_server->photos.insert(QStringLiteral("/photo/green.png"), pngOf(Qt::green));
        ImageView view(QRectF(0, 0, 56, 56));
        PhotoLoader::showDriverPhoto(&view, QStringLiteral("photo/red.png"), QStringLiteral("LOAD:"));
        PhotoLoader::showDriverPhoto(&view, QStringLiteral("photo/green.png"), QStringLiteral("LOAD:"));
        QVERIFY(QTest::qWaitFor([&] { return middleOf(&view) == QColor(Qt::green); }, 5000));
        // The red one, fetched or dropped before its turn, never lands.
        QTest::qWait(100);
        UiTestDriver::waitForMainQueue();
        QCOMPARE(middleOf(&view), QColor(Qt::green));

        // Handed out for an order without a photo: the default stays, whatever comes.
        m_server->photos.insert(QStringLiteral("/photo/blue.png"), pngOf(Qt::blue));
        PhotoLoader::showDriverPhoto(&view, QStringLiteral("photo/blue.png"), QStringLiteral("LOAD:"));
        PhotoLoader::showDriverPhoto(&view, QString(), QString());
        QTest::qWait(100);
        UiTestDriver::waitForMainQueue();
        QCOMPARE(view.image().toQImage(), PhotoLoader::defaultRoundPhoto());
    }

    // Rows of many orders by the same driver, and the same rows after a reload or a
    // page later: the photo is fetched once and shows at once on every later row.
    void aPhotoIsFetchedOnceForEveryRowThatShowsIt()
    {
        m_server->photos.insert(QStringLiteral("/photo/red.png"), pngOf(Qt::red));
        ImageView first(QRectF(0, 0, 56, 56)), second(QRectF(0, 0, 56, 56));
        PhotoLoader::showDriverPhoto(&first, QStringLiteral("photo/red.png"), QStringLiteral("LOAD:"));
        PhotoLoader::showDriverPhoto(&second, QStringLiteral("photo/red.png"), QStringLiteral("LOAD:"));
        QVERIFY(QTest::qWaitFor(
            [&] { return middleOf(&first) == QColor(Qt::red) && middleOf(&second) == QColor(Qt::red); }, 5000));
        ImageView later(QRectF(0, 0, 56, 56));
        PhotoLoader::showDriverPhoto(&later, QStringLiteral("photo/red.png"), QStringLiteral("LOAD:"));
        QCOMPARE(middleOf(&later), QColor(Qt::red));
        UiTestDriver::waitForMainQueue();
        QCOMPARE(askedCount(), 1);
    }

    // A view deleted while its photo waits for a free fetch: the fetch is dropped when
    // its turn comes, so the photo is never asked for.
    void aViewGoneBeforeItsPhotoIsLeftAlone()
    {
        // Every fetch slot held by a slow photo of other rows.
        UrlSession::sharedSession().setInterceptorForTesting([server = m_server](const QUrl &url) {
            QMutexLocker lock(&server->mutex);
            server->asked.append(url);
            return url.path().startsWith(QLatin1String("/photo/slow")) ? InterceptedReply::respond(pngOf(Qt::blue), 400)
                                                                       : InterceptedReply::respond(pngOf(Qt::red));
        });
        std::vector<std::unique_ptr<ImageView>> others;
        for (int i = 0; i < ImageCache::ConcurrentFetches; ++i) {
            others.push_back(std::make_unique<ImageView>(QRectF(0, 0, 56, 56)));
            PhotoLoader::showDriverPhoto(others.back().get(), QStringLiteral("photo/slow%1.png").arg(i),
                                         QStringLiteral("LOAD:"));
        }
        QVERIFY(QTest::qWaitFor([&] { return askedCount() == ImageCache::ConcurrentFetches; }, 5000));

        QPointer<ImageView> view = new ImageView(QRectF(0, 0, 56, 56));
        PhotoLoader::showDriverPhoto(view, QStringLiteral("photo/red.png"), QStringLiteral("LOAD:"));
        delete view;

        QVERIFY(QTest::qWaitFor([&] { return middleOf(others.back().get()) == QColor(Qt::blue); }, 5000));
        QTest::qWait(100);
        UiTestDriver::waitForMainQueue();
        QCOMPARE(askedCount(), ImageCache::ConcurrentFetches);
    }

    // A photo that comes after the screen that asked for it has gone is not handed over.
    void anAnswerForAGoneContextIsDropped()
    {
        m_server->photos.insert(QStringLiteral("/photo/red.png"), pngOf(Qt::red));
        auto *context = new QObject;
        bool handed = false;
        PhotoLoader::load(QStringLiteral("photo/red.png"), QStringLiteral("LOAD:"), context,
                          [&](const QImage &) { handed = true; });
        delete context;
        QVERIFY(QTest::qWaitFor([&] { return askedCount() == 1; }, 5000));
        const QUrl red = PhotoLoader::urlForPhotoPath(QStringLiteral("photo/red.png"));
        QVERIFY(QTest::qWaitFor([&] { return !ImageCache::shared().cachedImage(red).isNull(); }, 5000));
        UiTestDriver::waitForMainQueue();
        QVERIFY(!handed);

        // The same photo for a context that lives is handed over.
        QObject alive;
        PhotoLoader::load(QStringLiteral("photo/red.png"), QStringLiteral("LOAD:"), &alive,
                          [&](const QImage &photo) { handed = !photo.isNull(); });
        QVERIFY(QTest::qWaitFor([&] { return handed; }, 5000));
    }
};

VEROLT_UI_TEST_MAIN(TestPhotoLoader)
#include "tst_PhotoLoader.moc"
