// A fresh sandbox for the length of a scope: the app's files go to a new directory
// under the test's private home, which is removed again at the end.
#pragma once

#include "platform/foundation/Sandbox.h"

#include <QDir>
#include <QUuid>

class SandboxScope
{
public:
    SandboxScope()
        : m_path(QDir::homePath() + QStringLiteral("/sandbox-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        Sandbox::setRootPathForTesting(m_path);
    }
    ~SandboxScope()
    {
        Sandbox::setRootPathForTesting(QString());
        QDir(m_path).removeRecursively();
    }
    SandboxScope(const SandboxScope &) = delete;
    SandboxScope &operator=(const SandboxScope &) = delete;

    // The sandbox root (no trailing "/").
    QString path() const { return m_path; }

private:
    QString m_path;
};
