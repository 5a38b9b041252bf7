#pragma once

#include <QString>

// The editor's identity: fixed texts shared by its windows, its settings store and the recorder, which keeps the
// editor's settings file beside its own.
namespace EditorProduct {
inline QString name() { return QStringLiteral("Quorvel"); }
inline QString title() { return QStringLiteral("Quorvel Cutbench"); }
inline QString programName() { return QStringLiteral("Cutbench"); }
inline QString shortVersion() { return QStringLiteral("4.10.0"); }
inline QString fullVersion() { return QStringLiteral("4.10.0.160"); }
} // namespace EditorProduct
