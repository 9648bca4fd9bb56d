// The customer every test signs in unless it needs a second one: named here once so
// that a test reads "the customer", not a number.
#pragma once

#include <QString>

namespace TestFixtures {

inline const QString kTel = QStringLiteral("13800000000");
// The token and client id of a live session when no stand-in hands them out.
inline const QString kToken = QStringLiteral("tok5e1");
inline const QString kClientID = QStringLiteral("C1001");
inline const QString kName = QStringLiteral("张三");
inline const QString kSex = QStringLiteral("男");

} // namespace TestFixtures
