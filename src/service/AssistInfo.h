// One help entry: the question, its answer, and whether the answer shows.
#pragma once

#include <QString>

class AssistInfo
{
public:
    bool aIsOpened() const { return m_opened; }
    void setAIsOpened(bool opened) { m_opened = opened; }
    QString aTitleStr() const { return m_title; }
    void setATitleStr(const QString &title) { m_title = title; }
    QString aContentStr() const { return m_content; }
    void setAContentStr(const QString &content) { m_content = content; }

private:
    bool m_opened = false;
    QString m_title;
    QString m_content;
};
