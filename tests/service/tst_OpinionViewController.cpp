// Feedback against the stand-in: the remarks sent before with the operator's answers,
// a remark refused when empty, sent with the right name, and a failed send that keeps
// the text.
#include "AccountQueries.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "core/LogCapture.h"

#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/Window.h"
#include "service/OpinionViewController.h"
#include "ui/UIPlaceHolderTextView.h"

#include <QPointer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {
using TestFixtures::kTel;
} // namespace

// Each test gets a new world in init, and cleanup empties the session that the DriverAPI and
// RunTimeShare singletons keep, because those singletons outlive the world and would otherwise
// carry a sign-in into the next test.
class TestOpinionViewController : public QObject
{
    Q_OBJECT

private:
    // Owns everything a single test uses and is reset in cleanup, so m_standIn, which points into
    // it, is valid only between init and cleanup.
    std::unique_ptr<TestWorld> m_world;
    StandInFixture *m_standIn = nullptr;
    // Held in QPointer so that a controller the navigation stack deletes reads as null instead of
    // dangling; every show() replaces both pointers.
    QPointer<NavigationController> m_nav;
    QPointer<OpinionViewController> m_screen;

    void signIn(const QString &liveName)
    {
        m_world->signIn();
        DriverAPI::sharedInstance().setDClientName(liveName);
    }
    void show()
    {
        // A new root and navigation stack on each call, so the feedback screen always has exactly
        // one controller below it, and the pop checks compare against a count of 1.
        m_nav = new NavigationController(new ViewController());
        UiTestDriver::showRoot(m_nav);
        m_screen = new OpinionViewController();
        m_screen->setHidesBottomBarWhenPushed(true);
        m_nav->pushViewController_animated(m_screen, true);
        // Lets the push animation and the work the screen queues on appearing run before the test
        // inspects the screen.
        UiTestDriver::settle();
    }
    bool submit(const QString &text)
    {
        m_screen->oPlaceholderText()->setText(text);
        // Counting before the tap makes a second submit in the same test wait for its own request,
        // not match one from earlier.
        const int before = m_standIn->requests(QStringLiteral("AdviceBack.do")).size();
        // The answer may come back within the tap already: the spinner is not looked for.
        if (!UiTestDriver::tap(m_screen->submitButton()))
            return false;
        if (!m_standIn->waitForRequests(QStringLiteral("AdviceBack.do"), before + 1, 15000))
            return false;
        return QTest::qWaitFor([] { return ProgressHUD::currentForm() != ProgressHUD::Form::Spinner; }, 15000);
    }
    // The clientName of the latest AdviceBack.do, fully decoded; last() needs at least one such
    // request, so call it only after a successful submit.
    QString sentName() const
    {
        const QByteArray query = m_standIn->queries(QStringLiteral("AdviceBack.do")).last();
        return QUrlQuery(QString::fromLatin1(query)).queryItemValue(QStringLiteral("clientName"), QUrl::FullyDecoded);
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        m_standIn = &m_world->standIn();
        QVERIFY(m_world->isReady());
    }
    void cleanup()
    {
        // These setters reach singletons that live outside m_world, so they are emptied before the
        // world itself is destroyed.
        DriverAPI &api = DriverAPI::sharedInstance();
        api.setDClientTel(QString());
        api.setDProcotol(QString());
        api.setDClientName(QString());
        RunTimeShare::sharedInstance().setLoginInOrOut(false);
        m_world.reset();
    }

    void listsTheRemarksWithTheOperatorsAnswers()
    {
        signIn(QStringLiteral("张三"));
        for (const QString &remark : {QStringLiteral("司机很准时"), QStringLiteral("希望增加夜间优惠")}) {
            show();
            QVERIFY(submit(remark));
        }
        // Answers the first remark sent; the checks below find that answer on the second row,
        // because the list runs newest first.
        QVERIFY(m_standIn->state().answerFeedback(kTel, QStringLiteral("谢谢您的肯定")));

        show();
        // QTRY because the list reply arrives asynchronously after show().
        QTRY_COMPARE(m_screen->oTableView()->numberOfRowsInSection(0), 2);
        // The list request carries phone, token and agent but no clientName, unlike AdviceBack.do;
        // protocol is the token set in the live session.
        QCOMPARE(AccountQueries::sent(*m_standIn, QStringLiteral("AdviceBackList.do")),
                 QStringLiteral("ver=3.150000&clientTel=%1&protocol=%2&agentID=%3")
                     .arg(kTel, DriverAPI::sharedInstance().dProcotol(), AgentID));
        QCOMPARE(m_screen->oTableView()->rectForHeaderInSection(0).height(), 30.0);
        QCOMPARE(m_screen->tableView_titleForHeaderInSection(m_screen->oTableView(), 0), QStringLiteral("意见和反馈"));
        UiTestDriver::settle(2); // the picture after the progress message has gone
        ScreenCapture::capture(m_screen, QStringLiteral("feedback"));

        // Newest first, as the server lists them.
        TableViewCell *pending =
            m_screen->oTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 0));
        TableViewCell *answered =
            m_screen->oTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(1, 0));
        QVERIFY(pending && answered);
        // In each row, tag 401 holds the remark and tag 402 the time it was sent (checked below).
        QCOMPARE(static_cast<Label *>(pending->viewWithTag(401))->text(), QStringLiteral("希望增加夜间优惠"));
        // A pending row shows its status in green with a placeholder detail. The answered row is
        // red, and its detail is the answer with a fixed prefix.
        QCOMPARE(pending->textLabel()->text(), QStringLiteral("已提交"));
        QCOMPARE(pending->textLabel()->textColor(), QColor(Qt::green));
        QCOMPARE(pending->detailTextLabel()->text(), QStringLiteral("暂无反馈意见"));
        QCOMPARE(static_cast<Label *>(answered->viewWithTag(401))->text(), QStringLiteral("司机很准时"));
        QCOMPARE(answered->textLabel()->textColor(), QColor(Qt::red));
        QCOMPARE(answered->detailTextLabel()->text(), QStringLiteral("反馈意见：谢谢您的肯定"));
        // When each was sent, as the server wrote it.
        for (TableViewCell *cell : {pending, answered}) {
            const QString date = static_cast<Label *>(cell->viewWithTag(402))->text();
            // Only the format is checked, so the test does not depend on which time the server
            // wrote.
            QVERIFY2(QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid(), qPrintable(date));
        }
    }

    // A long remark and a long answer: every text shows whole, none covers another, and
    // the row is as tall as its texts.
    void eachRowShowsItsTextsWholeAndApart()
    {
        signIn(QStringLiteral("张三"));
        const QString remark =
            QStringLiteral("司机师傅非常准时而且开车很稳，全程服务态度也很好，希望以后夜间也能有更多司机可以预约");
        const QString answer =
            QStringLiteral("感谢您的宝贵意见，我们已经在增加夜间司机的数量，并会继续改进预约流程和服务质量");
        show();
        QVERIFY(submit(remark));
        QVERIFY(m_standIn->state().answerFeedback(kTel, answer));
        show();
        QTRY_COMPARE(m_screen->oTableView()->numberOfRowsInSection(0), 1);
        UiTestDriver::settle();
        ScreenCapture::capture(m_screen, QStringLiteral("feedback-long"));

        TableView *table = m_screen->oTableView();
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 0));
        QVERIFY(cell);
        // Status, date, remark and answer in order; because each frame is checked against every
        // earlier one, all six pairs are tested for overlap.
        const QList<Label *> labels{cell->textLabel(), static_cast<Label *>(cell->viewWithTag(402)),
                                    static_cast<Label *>(cell->viewWithTag(401)), cell->detailTextLabel()};
        QList<QRectF> frames;
        for (Label *label : labels) {
            // The label's frame in cell coordinates: its origin mapped into the cell, with its own
            // size.
            const QRectF frame(label->convertPoint_toView(QPointF(0, 0), cell), label->frame().size());
            // Wrapping may insert line breaks, but once they are removed the shown text must equal
            // the full text, so nothing was elided.
            QVERIFY2(QString(label->displayedText()).remove(QLatin1Char('\n')) == label->text(),
                     qPrintable(label->displayedText()));
            // Each label inside the cell's bounds means the row grew tall enough for all of its
            // text.
            QVERIFY2(frame.left() >= 0 && frame.right() <= cell->frame().width() && frame.top() >= 0
                         && frame.bottom() <= cell->frame().height(),
                     qPrintable(label->text()));
            for (const QRectF &other : frames)
                QVERIFY2(!frame.intersects(other), qPrintable(label->text()));
            frames << frame;
        }
        QCOMPARE(static_cast<Label *>(cell->viewWithTag(401))->text(), remark);
        QCOMPARE(cell->detailTextLabel()->text(), QStringLiteral("反馈意见：") + answer);
        // Taller than two font heights, so the long answer wraps onto several lines instead of
        // being cut.
        QVERIFY(cell->detailTextLabel()->frame().height() > 2 * cell->detailTextLabel()->font().pixelSize());
    }

    void aSentRemarkThanksAndLeaves()
    {
        signIn(QStringLiteral("张三"));
        show();
        QVERIFY(submit(QStringLiteral("  "))); // blanks are a remark too
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Success);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("感谢您的宝贵意见"));
        UiTestDriver::settle();
        // After a successful send the screen pops itself, leaving only the root.
        QCOMPARE(m_nav->viewControllers().size(), 1);
        // The whole query in the order sent; adviceContent keeps its two spaces, since only an
        // entirely empty field is refused.
        QCOMPARE(AccountQueries::sent(*m_standIn, QStringLiteral("AdviceBack.do")),
                 QStringLiteral("ver=3.150000&clientName=张三&clientTel=%1&adviceContent=  &protocol=%2&agentID=%3")
                     .arg(kTel, DriverAPI::sharedInstance().dProcotol(), AgentID));
    }

    void anEmptyRemarkIsNotSent()
    {
        // No sign-in is needed, because the empty check happens before anything is sent.
        show();
        QVERIFY(UiTestDriver::tap(m_screen->submitButton()));
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Error);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("评价内容不能为空"));
        // Drains queued work so that a request posted after the tap would already be logged when
        // it is checked.
        UiTestDriver::waitForMainQueue();
        QVERIFY(m_standIn->requests(QStringLiteral("AdviceBack.do")).isEmpty());
    }

    void aFailedSendKeepsTheText_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("not JSON") << int(FaultMode::NotJson);
        QTest::newRow("dropped") << int(FaultMode::Dropped);
        QTest::newRow("an array") << int(FaultMode::WrongShape);
        QTest::newRow("result 0") << -1;
    }
    void aFailedSendKeepsTheText()
    {
        QFETCH(int, fault);
        signIn(QStringLiteral("张三"));
        if (fault < 0)
            m_standIn->setReply(QStringLiteral("AdviceBack.do"), 200, R"({"result":0})");
        else
            m_standIn->setFault(QStringLiteral("AdviceBack.do"), FaultMode(fault));
        show();
        QVERIFY(submit(QStringLiteral("路线不熟")));
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Error);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("提交失败"));
        UiTestDriver::settle();
        // After any failure the screen stays on top and the field keeps the remark, so the user
        // can send it again.
        QCOMPARE(m_nav->topViewController(), m_screen.data());
        QCOMPARE(m_screen->oPlaceholderText()->text(), QStringLiteral("路线不熟"));
    }

    // Three sends, in this order of precedence: the session name over the stored record, the
    // record when the session name is empty, and an empty clientName when neither has one.
    void theNameComesFromTheSessionThenTheRecord()
    {
        signIn(QStringLiteral("张三"));
        UserInfo record;
        record.setUTel(kTel);
        record.setUName(QStringLiteral("李四"));
        // Saved under the signed-in phone kTel, the same one the session uses.
        DriverAPI::sharedInstance().saveUserInfoWithObj(record);
        show();
        QVERIFY(submit(QStringLiteral("好")));
        QCOMPARE(sentName(), QStringLiteral("张三"));

        DriverAPI::sharedInstance().setDClientName(QString()); // restored at start: no name in the session
        show();
        QVERIFY(submit(QStringLiteral("好")));
        QCOMPARE(sentName(), QStringLiteral("李四"));

        record.setUName(QString());
        DriverAPI::sharedInstance().saveUserInfoWithObj(record);
        show();
        QVERIFY(submit(QStringLiteral("好")));
        QCOMPARE(sentName(), QStringLiteral(""));
    }

    // Never signed in this run (the session is absent) or signed out (emptied): the
    // remark goes without phone and token, and is taken.
    void signedOutNoListIsAskedButASendStillGoes_data()
    {
        QTest::addColumn<bool>("signedOutEarlier");
        QTest::newRow("never signed in") << false;
        QTest::newRow("signed out") << true;
    }
    void signedOutNoListIsAskedButASendStillGoes()
    {
        QFETCH(bool, signedOutEarlier);
        if (signedOutEarlier) {
            signIn(QStringLiteral("张三"));
            // As the user centre's sign-out leaves the live session.
            DriverAPI &api = DriverAPI::sharedInstance();
            // Set to empty strings rather than null ones, as sign-out leaves them; both rows must
            // skip the list and still send.
            api.setDClientTel(QStringLiteral(""));
            api.setDProcotol(QStringLiteral(""));
            api.setDClientName(QStringLiteral(""));
            RunTimeShare::sharedInstance().setLoginInOrOut(false);
        }
        show();
        UiTestDriver::waitForMainQueue();
        // With no session, the screen shows no rows and never asks for AdviceBackList.do.
        QCOMPARE(m_screen->oTableView()->numberOfRowsInSection(0), 0);
        QVERIFY(m_standIn->requests(QStringLiteral("AdviceBackList.do")).isEmpty());
        QVERIFY(submit(QStringLiteral("好")));
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("感谢您的宝贵意见"));
        QCOMPARE(m_standIn->state().anonymousFeedback(), QStringList{QStringLiteral("好")});
        UiTestDriver::settle();
        QVERIFY(m_nav->topViewController() != m_screen);
    }

    void aListThatIsNoArrayShowsNothing()
    {
        signIn(QStringLiteral("张三"));
        m_standIn->setReply(QStringLiteral("AdviceBackList.do"), 200, R"({"content":"x"})");
        show();
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("AdviceBackList.do")));
        // After the request is logged, this gives its reply time to come back and be handled
        // before the count is read.
        QTest::qWait(20);
        UiTestDriver::waitForMainQueue();
        QCOMPARE(m_screen->oTableView()->numberOfRowsInSection(0), 0);
    }
};

VEROLT_UI_TEST_MAIN(TestOpinionViewController)
#include "tst_OpinionViewController.moc"
