// Device identity, the per-user store, signing and the text helpers of the online services.
#include "OnlineTestEnv.h"

#include "online/DeviceIdentity.h"
#include "online/MD5Digest.h"
#include "online/OnlineText.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>

#include <unistd.h>

// Checks how a device gets a stable id and how requests are signed, together with the text
// conversions around them. An adapter is chosen from a list, its address and a salt are turned
// into twelve hex digits, and the result is kept in a per-user store so that later calls and other
// processes get the same id. Signing joins sorted parameters, takes their MD5 and rearranges the
// 32 hex digits by a configured order. The id tests use a separate probe program where a fresh
// process or another network namespace is needed.
Q_DECLARE_METATYPE(NetworkAdapter)

namespace {

// Qt's own MD5 in lower-case hex, the independent reference for MD5Digest and the starting point
// of the expected signatures.
QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// Takes two hex digits per byte, so eight digits give a four-byte address and an empty text gives
// none.
QByteArray mac(const char *text)
{
    return QByteArray::fromHex(text);
}

// Runs the probe in a new process, which can hold nothing cached by this one. prefix goes in front
// of the command, as in "ip netns exec <name>". A failure comes back as a "<failed: ...>" text and
// not as an empty string, because empty is a valid answer here: it means that there is no id.
QString runProbe(const QString &mode, const QStringList &prefix = QStringList())
{
    QProcess probe;
    const QStringList args = QStringList{QStringLiteral(ONLINE_PROBE), mode,
                                         QStringLiteral(CB_SOURCE_DIR "/resources/online/online.ini")};
    const QStringList command = prefix + args;
    probe.start(command.first(), command.mid(1));
    // The exit code means something only after the process has finished, so the wait has to come
    // first in this condition.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromLocal8Bit(probe.readAllStandardError()));
    return QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
}

// A program that cannot be started gives a negative value from execute(), so it counts as failed
// just like a non-zero exit code.
bool run(const QStringList &command)
{
    return QProcess::execute(command.first(), command.mid(1)) == 0;
}

} // namespace

// The tests share one environment and with it one store on disk. A stored id takes precedence over
// a newly derived one, so tests that derive an id delete the store file first, and those that
// leave an id behind delete it at the end.
class TestOnlineIdentity : public QObject
{
    Q_OBJECT

private:
    OnlineTestEnv *m_env = nullptr;

    // Takes the identity from the loaded settings instead of fixed texts, so it can run only once
    // the environment exists.
    void startIdentity()
    {
        const OnlineSettings &settings = OnlineSettings::instance();
        setOnlineIdentity(settings.brand, settings.editorName, settings.productId);
    }

private slots:
    void initTestCase()
    {
        m_env = new OnlineTestEnv;
        startIdentity();
    }
    void cleanupTestCase() { delete m_env; }

    void md5Vectors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("a") << QByteArray("a") << "0cc175b9c0f1b6a831c399e269772661";
        QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("message digest") << QByteArray("message digest") << "f96b697d7cb7938d525a2f31aaf161d0";
        QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz") << "c3fcd3d76192e4007dfb496cca67e13b";
        // 62 bytes: the end mark and the 8-byte length no longer fit into the 64-byte block, so
        // the padding spills into a second one.
        QTest::newRow("alphanumeric")
            << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
            << "d174ab98d277d9f5a5611c2c9f419d9f";
        QTest::newRow("eighty digits")
            << QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890")
            << "57edf4a22be3c955ac49da2e2107b67a";
    }
    void md5Vectors()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, digest);
        QCOMPARE(QString::fromStdString(MD5Digest(input.toStdString()).toHexString()), digest);
    }

    void md5OfEveryLengthMatchesQt()
    {
        // Lengths around the 56- and 64-byte padding edges and a large block.
        QByteArray data(70000, '\0');
        // The fixed seed produces the same bytes in each run, so a failure can be repeated.
        QRandomGenerator generator(7);
        for (char &c : data)
            c = char(generator.bounded(256));
        // Padding adds at least 9 bytes. 55 + 9 fills one block of 64 exactly, while 56 + 9 = 65
        // needs a second; 119 and 120 are the same edge one block later.
        for (int length : {55, 56, 57, 63, 64, 65, 119, 120, 128, 70000}) {
            const QByteArray part = data.left(length);
            QCOMPARE(QByteArray::fromStdString(MD5Digest(part.constData(), size_t(part.size())).toHexString()),
                     md5Hex(part));
        }
        // An object that was given no input has no digest. This differs from hashing an empty
        // text, which md5Vectors() covers.
        QVERIFY(MD5Digest().toHexString().empty());
    }

    void signatures()
    {
        // With the reversed order a signature is simply the MD5 text read backwards, so the
        // expected value needs no second copy of the permutation code.
        m_env->set({{QStringLiteral("signature/order"), OnlineTestEnv::reversedSignatureOrder()}});
        QByteArray expected = md5Hex("pid=97000");
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(signParameters({{QStringLiteral("pid"), QStringLiteral("97000")}}), QString::fromLatin1(expected));
        // Without parameters there is no signature at all, rather than the signature of an empty
        // text.
        QVERIFY(signParameters({}).isEmpty());

        // Keys in UTF-16 order, values as they are: blanks and "&" unencoded.
        const QMap<QString, QString> report{{QStringLiteral("summary"), QStringLiteral("A b(1), c&d")},
                                            {QStringLiteral("pid"), QStringLiteral("97000")},
                                            {QStringLiteral("did"), QString()},
                                            {QStringLiteral("install_at"), QStringLiteral("20240102030405")}};
        // The keys come out as did, install_at, pid, summary, whatever order they were written in.
        // The empty did still contributes "did=".
        QByteArray joined = md5Hex("did=&install_at=20240102030405&pid=97000&summary=A b(1), c&d");
        std::reverse(joined.begin(), joined.end());
        QCOMPARE(signParameters(report), QString::fromLatin1(joined));
        // signTextUtf8() takes the text already joined, and both ways must agree for the same
        // content.
        QCOMPARE(signTextUtf8("pid=97000"), signParameters({{QStringLiteral("pid"), QStringLiteral("97000")}}).toLatin1());

        // Another order, another signature; the shipped order is a permutation as well.
        m_env->clearOverrides();
        const QString shipped = signParameters({{QStringLiteral("pid"), QStringLiteral("97000")}});
        // Rearranging neither adds nor drops a digit: 32 go in and 32 come out.
        QCOMPARE(shipped.size(), 32);
        QVERIFY(shipped != QString::fromLatin1(expected));
        // Rules out a shipped order that leaves the digits where they were.
        QVERIFY(shipped != QString::fromLatin1(md5Hex("pid=97000")));
    }

    void orderThatIsNoPermutationSignsNothing_data()
    {
        QTest::addColumn<QString>("order");
        QStringList shortOrder;
        // Runs from 0 to 30, so the positions are valid and distinct but one is absent.
        for (int i = 0; i < 31; ++i)
            shortOrder << QString::number(i);
        QTest::newRow("31 positions") << shortOrder.join(QLatin1Char(','));
        // Replacing 31 by 30 makes 30 appear twice and 31 not at all; the count of 32 still looks
        // right.
        QTest::newRow("repeated position") << OnlineTestEnv::reversedSignatureOrder().replace(QLatin1String("31,"), QLatin1String("30,"));
        // Positions run from 0 to 31, so 32 is the first value outside.
        QTest::newRow("out of range") << OnlineTestEnv::reversedSignatureOrder().replace(QLatin1String("31,"), QLatin1String("32,"));
        QTest::newRow("not a number") << OnlineTestEnv::reversedSignatureOrder().replace(QLatin1String("31,"), QLatin1String("x,"));
        QTest::newRow("empty") << QString();
    }
    void orderThatIsNoPermutationSignsNothing()
    {
        QFETCH(QString, order);
        m_env->set({{QStringLiteral("signature/order"), order}});
        // Both signing functions must return nothing, not a signature made with a half-valid
        // order.
        QVERIFY(signParameters({{QStringLiteral("pid"), QStringLiteral("97000")}}).isEmpty());
        QVERIFY(signTextUtf8("pid=97000").isEmpty());
        m_env->clearOverrides();
    }

    void utf8Check_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("ascii") << QByteArray("plain text") << true;
        QTest::newRow("two bytes") << QByteArray("caf\xc3\xa9") << true;
        QTest::newRow("three bytes") << QByteArray("\xe2\x82\xac 5") << true;
        QTest::newRow("four bytes (emoji)") << QByteArray("ok \xf0\x9f\x98\x80") << true;
        // 0x80 may only follow a lead byte, and the letter before it is not one.
        QTest::newRow("lone continuation") << QByteArray("a\x80z") << false;
        // The lead byte 0xE2 announces three bytes, but the text ends after two. The check has to
        // stop at the terminating zero.
        QTest::newRow("cut at the end") << QByteArray("ab\xe2\x82") << false;
        QTest::newRow("latin-1 e acute") << QByteArray("caf\xe9") << false;
        // The two bytes would decode to 0x2F, a slash that fits into one byte; UTF-8 allows only
        // the shortest form.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
        // Decodes to U+D800, half of a UTF-16 pair, which is not a character of its own.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    }
    void utf8Check()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QCOMPARE(isUtf8(bytes.constData()), utf8);
        // No text is not valid text: null gives false, while the empty string in the first row
        // gives true.
        QVERIFY(!isUtf8(nullptr));
    }

    void widening_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("wide");
        QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9");
        // One character outside the basic plane takes two UTF-16 units, so the expected return
        // value is 3.
        QTest::newRow("emoji stays") << QByteArray("\xf0\x9f\x98\x80") << QString::fromUtf8("\xf0\x9f\x98\x80");
        // 0xA9 and 0xAE on their own are not valid UTF-8, so the bytes are widened one by one to
        // the signs with the same code.
        QTest::newRow("copyright sign") << QByteArray("\xa9 Quorvel \xae") << QString::fromUtf8("\xc2\xa9 Quorvel \xc2\xae");
        // 0x80 must become the euro sign, as in Windows code page 1252; Latin-1 would make it a
        // control character.
        QTest::newRow("code page") << QByteArray("caf\xe9 \x80") << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac");
    }
    void widening()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, wide);
        QString out = QStringLiteral("untouched");
        // The return value counts the terminating zero: four characters in the first row give 5.
        QCOMPARE(utf8ToWide(bytes.constData(), out), wide.size() + 1);
        QCOMPARE(out, wide);
        // A null source gives 0, which sets it apart from an empty text with its terminator.
        QCOMPARE(toWideText(nullptr, &out), 0);
        // Without an output the call only reports the size. The first row has five UTF-8 bytes, so
        // it returns 6.
        QCOMPARE(wideToUtf8(wide, nullptr), wide.toUtf8().size() + 1);
    }

    void adapterChoice_data()
    {
        // A vector of adapters can be a test column because its element type is declared as a
        // metatype at the top.
        QTest::addColumn<QVector<NetworkAdapter>>("adapters");
        // The position in the vector, not the adapter's index: in the "first wired" row the
        // adapter with index 2 stands at position 1. -1 means that none qualifies.
        QTest::addColumn<int>("chosen");
        const auto adapter = [](int index, NetworkAdapter::Type type, const char *address) {
            NetworkAdapter a;
            a.index = index;
            a.name = QStringLiteral("if%1").arg(index);
            a.type = type;
            a.address = mac(address);
            return a;
        };
        QTest::newRow("none") << QVector<NetworkAdapter>{} << -1;
        QTest::newRow("loopback only") << QVector<NetworkAdapter>{adapter(1, NetworkAdapter::Other, "000000000000")}
                                       << -1;
        QTest::newRow("first wired")
            << QVector<NetworkAdapter>{adapter(1, NetworkAdapter::Other, ""), adapter(2, NetworkAdapter::Ethernet, "02aabbccddee"),
                                       adapter(3, NetworkAdapter::Ethernet, "04aabbccddee")}
            << 1;
        // The wired adapter comes first, but its address starts with a zero byte, so the choice
        // passes on to the wireless one.
        QTest::newRow("leading zero byte skipped")
            << QVector<NetworkAdapter>{adapter(2, NetworkAdapter::Ethernet, "00e04c680012"),
                                       adapter(3, NetworkAdapter::Wireless, "10e04c680012")}
            << 1;
        QTest::newRow("wireless counts") << QVector<NetworkAdapter>{adapter(4, NetworkAdapter::Wireless, "a0b1c2d3e4f5")} << 0;
        // The first entry has four bytes instead of six, and the second has a full address but the
        // wrong type.
        QTest::newRow("short address")
            << QVector<NetworkAdapter>{adapter(2, NetworkAdapter::Ethernet, "02aabbcc"), adapter(3, NetworkAdapter::Other, "02aabbccddee")}
            << -1;
    }
    void adapterChoice()
    {
        QFETCH(QVector<NetworkAdapter>, adapters);
        QFETCH(int, chosen);
        QCOMPARE(chooseAdapter(adapters), chosen);
    }

    void deviceIdIsNotTheAddress()
    {
        const QByteArray address = mac("02aabbccddee");
        const QByteArray id = deviceIdFromAddress(address, "salt-1");
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{12}$")).match(QString::fromLatin1(id)).hasMatch());
        // The id has the same twelve-digit form as an address in hex, so a plain copy would pass
        // the pattern check above.
        QVERIFY(id != "02AABBCCDDEE");
        // The same address and salt must give the same id again; changing the salt, as below, must
        // change it.
        QCOMPARE(deviceIdFromAddress(address, "salt-1"), id);
        QVERIFY(deviceIdFromAddress(address, "salt-2") != id);
    }

    void storeRoundTrip()
    {
        // Filled beforehand to show that a failed read leaves the caller's value alone.
        QByteArray out = "kept";
        QVERIFY(!readStoredDeviceId(out));
        QCOMPARE(out, QByteArray("kept"));
        QVERIFY(!isInstallReported());
        // The flag is set while no id is stored, so the two entries do not depend on each other.
        QVERIFY(setInstallReported());
        QVERIFY(isInstallReported());
        QVERIFY(storeDeviceId("0123456789AB"));
        QVERIFY(readStoredDeviceId(out));
        QCOMPARE(out, QByteArray("0123456789AB"));
        // With an id in the store, deviceIdString() returns that one and does not derive its own.
        QCOMPARE(deviceIdString(), QByteArray("0123456789AB"));
        QVERIFY(statisticsKeyPath().startsWith(m_env->configHome() + QStringLiteral("/Quorvel/97000")));

        // A store that cannot be written says so.
        QFile blocker(m_env->path() + QStringLiteral("/not-a-folder"));
        // An ordinary file stands where a folder would be needed. This fails for root as well,
        // whom missing write permission would not stop.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!regWriteText(blocker.fileName() + QStringLiteral("/x.conf"), QStringLiteral("data7"), "1"));
        // Otherwise the next tests would read this made-up id instead of deriving one.
        QFile::remove(statisticsKeyPath());
    }

    void deviceIdStableAcrossProcesses()
    {
        QFile::remove(statisticsKeyPath());
        // Without a qualifying adapter there is no id to compare, so the test is skipped and not
        // failed.
        if (chooseAdapter(networkAdapters()) < 0)
            QSKIP("this machine has no qualifying network adapter");
        const QString first = runProbe(QStringLiteral("deviceid"));
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{12}$")).match(first).hasMatch(), qPrintable(first));
        // The first probe derives the id and the second runs as a new process; the line after asks
        // this process, and the three must agree.
        QCOMPARE(runProbe(QStringLiteral("deviceid")), first);
        QCOMPARE(QString::fromLatin1(deviceIdString()), first);
        const NetworkAdapter chosen = networkAdapters().at(chooseAdapter(networkAdapters()));
        QVERIFY(first != QString::fromLatin1(chosen.address.toHex().toUpper()));
        QFile::remove(statisticsKeyPath());
    }

    void deviceIdInNetworkNamespace()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty() || geteuid() != 0)
            QSKIP("needs ip and root for a network namespace");
        // The process id in the name keeps two parallel runs from using the same namespace.
        const QString ns = QStringLiteral("cbonline%1").arg(QCoreApplication::applicationPid());
        if (!run({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("add"), ns}))
            QSKIP("network namespaces are not available here");
        // Put in front of a command, this runs it inside the namespace, both for the probe and for
        // the ip calls below.
        const QStringList inNs{QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), ns};
        QFile::remove(statisticsKeyPath());

        // Only the loopback: no id, nothing stored, so the next call tries again.
        QCOMPARE(runProbe(QStringLiteral("deviceid"), inNs), QString());
        QByteArray none;
        QVERIFY(!readStoredDeviceId(none));

        // Virtual Ethernet pairs serve as adapters of chosen addresses; created in index order.
        auto addPair = [&](const QString &name, const QString &address, const QString &peer, const QString &peerAddress) {
            return run(inNs + QStringList{QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("add"), name,
                                          QStringLiteral("address"), address, QStringLiteral("type"), QStringLiteral("veth"),
                                          QStringLiteral("peer"), QStringLiteral("name"), peer, QStringLiteral("address"),
                                          peerAddress});
        };
        // The peer of a pair gets the lower index: dz0 (leading zero byte, skipped) < dz1 < dz2 < dz3.
        const bool made = addPair(QStringLiteral("dz1"), QStringLiteral("02:11:22:33:44:55"), QStringLiteral("dz0"),
                                  QStringLiteral("00:e0:4c:68:00:12"))
                          && addPair(QStringLiteral("dz3"), QStringLiteral("02:66:77:88:99:bb"), QStringLiteral("dz2"),
                                     QStringLiteral("02:66:77:88:99:aa"));
        if (made) {
            // dz0 has the lower index but an address with a leading zero byte, so dz1 is the first
            // that qualifies.
            QCOMPARE(runProbe(QStringLiteral("adapter"), inNs), QStringLiteral("dz1"));
            const QString id = runProbe(QStringLiteral("deviceid"), inNs);
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{12}$")).match(id).hasMatch(), qPrintable(id));
            QVERIFY(id != QStringLiteral("021122334455"));
            // Stored once: another adapter order later changes nothing.
            run(inNs + QStringList{QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("del"), QStringLiteral("dz1")});
            QCOMPARE(runProbe(QStringLiteral("adapter"), inNs), QStringLiteral("dz2"));
            // The adapter choice has moved on while the id stays, because it is read from the
            // store.
            QCOMPARE(runProbe(QStringLiteral("deviceid"), inNs), id);
        }
        run({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("delete"), ns});
        QFile::remove(statisticsKeyPath());
        QVERIFY2(made, "dummy interfaces could not be made");
    }

    void settingsOverrideAndEndpointChoice()
    {
        // Read before set() is called, so these checks see the shipped values.
        const OnlineSettings &shipped = OnlineSettings::instance();
        QCOMPARE(shipped.brand, QStringLiteral("Quorvel"));
        QCOMPARE(shipped.productId, QStringLiteral("97000"));
        QVERIFY(shipped.usageEnabled);
        QCOMPARE(shipped.signatureOrder.size(), 32);
        QVERIFY(shipped.endpointBase(QStringLiteral("Quorvel"), QString()).endsWith(QStringLiteral(".invalid/api/")));
        // With no brand given, the product id selects the address.
        QCOMPARE(shipped.endpointBase(QString(), QStringLiteral("97010")),
                 QStringLiteral("https://api.quorvel.invalid/api/"));
        // A brand that is given but not listed does not fall back to the product id: the same id
        // as above now leads to a different address.
        QCOMPARE(shipped.endpointBase(QStringLiteral("Other"), QStringLiteral("97010")),
                 QStringLiteral("https://api.glimmora.invalid/api/"));
        m_env->set({{QStringLiteral("endpoints/brand/Quorvel"), QStringLiteral("https://127.0.0.1:1/api/")},
                    {QStringLiteral("analytics/usage"), QStringLiteral("false")}});
        // The settings are fetched again through instance() after set(), not read through the
        // reference taken at the start.
        QCOMPARE(OnlineSettings::instance().endpointBase(QStringLiteral("Quorvel"), QString()),
                 QStringLiteral("https://127.0.0.1:1/api/"));
        QVERIFY(!OnlineSettings::instance().usageEnabled);
        // An override replaces single keys; this one was not named and keeps its shipped value.
        QCOMPARE(OnlineSettings::instance().editorName, QStringLiteral("Quorvel Cutbench"));
        m_env->clearOverrides();
    }
};

QTEST_GUILESS_MAIN(TestOnlineIdentity)
#include "tst_online_identity.moc"
