// A row in a section of a table. A default-made index path is "none" (isValid false),
// which is how a screen keeps "no row selected yet".
#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

class IndexPath
{
public:
    IndexPath() = default;
    static IndexPath indexPathForRow_inSection(int row, int section) { return IndexPath(section, row); }

    int section() const { return m_section; }
    int row() const { return m_row; }
    bool isValid() const { return m_section >= 0 && m_row >= 0; }

    bool operator==(const IndexPath &o) const = default;
    bool operator<(const IndexPath &o) const
    {
        return m_section != o.m_section ? m_section < o.m_section : m_row < o.m_row;
    }
    QString toString() const { return QStringLiteral("{%1, %2}").arg(m_section).arg(m_row); }

private:
    IndexPath(int section, int row) : m_section(section), m_row(row) {}
    int m_section = -1;
    int m_row = -1;
};

inline size_t qHash(const IndexPath &p, size_t seed = 0)
{
    return qHashMulti(seed, p.section(), p.row());
}
Q_DECLARE_METATYPE(IndexPath)
