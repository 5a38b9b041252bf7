// Shared by the library tests: a private home with its own data folder for the whole run (child processes
// inherit it), and small file helpers.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace librarytest {

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points HOME and the XDG folders into a temporary folder unless the caller (a parent test) already did.
inline void usePrivateHome()
{
    static QTemporaryDir home;
    if (qEnvironmentVariableIsSet("CB_LIBRARY_TEST_HOME"))
        return;
    qputenv("CB_LIBRARY_TEST_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
}

} // namespace librarytest

#define LIBRARY_TEST_MAIN(TestClass)                                                                            \
    int main(int argc, char **argv)                                                                             \
    {                                                                                                           \
        librarytest::usePrivateHome();                                                                          \
        QApplication app(argc, argv);                                                                           \
        TestClass test;                                                                                         \
        return QTest::qExec(&test, argc, argv);                                                                 \
    }
