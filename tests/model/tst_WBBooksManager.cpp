// The second dictionary store, seeded from the bundle's own file.
#include "core/LogCapture.h"
#include "model/WBBooksManager.h"
#include "platform/foundation/Sandbox.h"

#include <QtTest>
#include <cerrno>
#include <optional>

class TestWBBooksManager : public QObject
{
    Q_OBJECT

private slots:
    // Deletes the shared manager's file so each slot starts with none on disk. The capture is made
    // after the delete, so a slot's log checks begin with its own calls.
    void init()
    {
        WBBooksManager::sharedInstance().deletePlist();
        m_log.emplace();
    }
    // Dropping the capture after each slot lets init() give the next slot an empty log.
    void cleanup() { m_log.reset(); }

    void oneInstance() { QCOMPARE(&WBBooksManager::sharedInstance(), &WBBooksManager::sharedInstance()); }

    void initCopiesTheBundleFileOnce()
    {
        WBBooksManager &m = WBBooksManager::sharedInstance();
        QCOMPARE(m.getPlistPath(), Sandbox::documentsDirectory() + QStringLiteral("daijiaaddress1.plist"));
        // The missing file is reported in the log, and "not exists" is the only line captured so
        // far.
        QVERIFY(!m.isPlistFileExists());
        QCOMPARE(m_log->lines(), QStringList{QStringLiteral("not exists")});
        m.initPlist();
        QVERIFY(m.isPlistFileExists());
        const int seeded = m.getBooksCount();
        // The seed count depends on the bundle's file, so only a lower bound is checked.
        QVERIFY(seeded >= 1);

        // A file already there is not overwritten by the seed.
        m.removeBookWithKey(m.readPlist()->firstKey());
        // After one removal the file holds seeded - 1 entries, so with 5 seeded it holds 4.
        // createPlist leaving 4 shows it writes the seed only when no file is there.
        m.createPlist();
        QCOMPARE(m.getBooksCount(), seeded - 1);
    }

    void seedEntriesHaveTheAddressShape()
    {
        WBBooksManager::sharedInstance().initPlist();
        const QVariantMap data = WBBooksManager::sharedInstance().readPlist().value();
        for (auto it = data.begin(); it != data.end(); ++it) {
            const QVariantMap e = it.value().toMap();
            // Every seed entry is keyed by its own address, and its location holds a
            // comma-separated pair.
            QCOMPARE(e.value("address").toString(), it.key());
            QVERIFY(e.value("location").toString().contains(','));
        }
    }

    void writeStringSeedsThenStoresValueDictionary()
    {
        WBBooksManager &m = WBBooksManager::sharedInstance();
        // With no file, a string write first copies the seed and then stores the string wrapped as
        // {"value": string}. That is why the count is at least 2.
        m.writePlistWithString_forKey(QStringLiteral("家"), QStringLiteral("home"));
        QVERIFY(m_log->lines().contains(QStringLiteral("write ok!")));
        QVERIFY(m.isBookExistsForKey(QStringLiteral("home")));
        QVERIFY(m.getBooksCount() >= 2); // the seed entries and ours
        std::optional<QVariantMap> out;
        // This overload fills an out parameter; the one used elsewhere returns the optional.
        m.readPlist(out);
        QCOMPARE(out->value("home").toMap(), (QVariantMap{{QStringLiteral("value"), QStringLiteral("家")}}));
    }

    void writeDictionaryStartsEmptyWithoutFileAndReplaceSwaps()
    {
        WBBooksManager &m = WBBooksManager::sharedInstance();
        // A dictionary write does not copy the seed: with no file it starts from an empty store,
        // so the count is exactly 1.
        m.writePlistWithNSMutableDictionary_forKey({{"a", "1"}}, QStringLiteral("k"));
        QCOMPARE(m.getBooksCount(), 1);
        // Both replace calls overwrite the whole entry under "k" rather than merging into it.
        m.replaceDictionary_withDictionaryKey({{"b", "2"}}, QStringLiteral("k"));
        QCOMPARE(m.readPlist()->value("k").toMap(), (QVariantMap{{"b", "2"}}));
        m.replaceDictionaryWithString_withDictionaryKey(QStringLiteral("x"), QStringLiteral("k"));
        QCOMPARE(m.readPlist()->value("k").toMap().value("value").toString(), QStringLiteral("x"));
    }

    void removeWithoutFileDoesNothing()
    {
        WBBooksManager &m = WBBooksManager::sharedInstance();
        // Removing from a missing file neither creates the file nor logs anything.
        m.removeBookWithKey(QStringLiteral("k"));
        QVERIFY(!Sandbox::fileExists(m.getPlistPath()));
        QCOMPARE(m.getBooksCount(), 0);
        QVERIFY(!m.isBookExistsForKey(QStringLiteral("k")));
    }

    // A file that cannot be read just now is not written over with one entry; one that
    // holds no dictionary is kept aside first.
    void writeNeverReplacesAFileItCouldNotRead()
    {
        WBBooksManager &m = WBBooksManager::sharedInstance();
        m.writePlistWithNSMutableDictionary_forKey({{"a", "1"}}, QStringLiteral("k"));
        const std::optional<QByteArray> before = Sandbox::readFile(m.getPlistPath());
        // Every read now fails with EIO. Both writes below must leave the bytes unchanged and log
        // "write false". Treating the unreadable file as empty would have left only "other".
        Sandbox::setReadErrorForTesting([](const QString &) { return EIO; });
        m.writePlistWithNSMutableDictionary_forKey({{"b", "2"}}, QStringLiteral("other"));
        m.writePlistWithString_forKey(QStringLiteral("x"), QStringLiteral("other"));
        Sandbox::setReadErrorForTesting(nullptr);
        QCOMPARE(Sandbox::readFile(m.getPlistPath()), before);
        QVERIFY(m_log->lines().contains(QStringLiteral("write false")));

        QVERIFY(Sandbox::writeFileAtomically(m.getPlistPath(), "not a plist"));
        // A file that is not a plist is moved aside to ".damaged", and the write starts from
        // empty, so one entry remains.
        m.writePlistWithNSMutableDictionary_forKey({{"b", "2"}}, QStringLiteral("other"));
        QCOMPARE(m.getBooksCount(), 1);
        QCOMPARE(Sandbox::readFile(m.getPlistPath() + ".damaged"), std::optional<QByteArray>("not a plist"));
        // Removed here so the damaged copy does not outlive this slot.
        Sandbox::removeFile(m.getPlistPath() + ".damaged");
    }

private:
    std::optional<LogCapture> m_log;
};

QTEST_GUILESS_MAIN(TestWBBooksManager)
#include "tst_WBBooksManager.moc"
