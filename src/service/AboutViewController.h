// "关于": the company page, the version check, the hotline and the help screen.
#pragma once

#include "platform/ui/dialogs/AlertView.h"
#include "service/MenuScreen.h"
#include "service/ServiceReplies.h"

#include <QJsonDocument>
#include <QPointer>
#include <QStringList>
#include <optional>

class AboutViewController : public MenuScreen, public AlertViewDelegate
{
    Q_OBJECT
public:
    // Which alert opened last (mAlertTag) and which kind an alert is (its tag).
    enum AlertKind { NoAlert = 0, HotlineAlert = 1, UpdateAlert = 2, NewestAlert = 3, CheckFailedAlert = 4 };

    explicit AboutViewController(QObject *parent = nullptr);
    ~AboutViewController() override;

    void customAppear() override;
    void mapCheckVersionUpdate();

    // The version the installed package declares for people.
    static QString installedVersion();

    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;

    QStringList aArray() const { return m_array; }
    QString mUpdateUrl() const { return m_updateUrl; }
    int mAlertTag() const { return m_alertTag; }

private:
    void showVersionAnswer(const ServiceReplies::VersionAnswer &answer);
    AlertView *showAlert(int tag, const QString &title, const QString &message, const QString &cancel,
                         const QStringList &others = {});
    static QString hotlineDigits();

    QStringList m_array;
    QString m_updateUrl = QStringLiteral("");
    int m_alertTag = NoAlert;
};
