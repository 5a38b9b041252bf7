// Prints what the online services see on this machine, for tests that need a second process (another program,
// a restart, a network namespace): "deviceid" prints the device id, "adapter" the name of the chosen adapter.
#include "online/DeviceIdentity.h"
#include "online/OnlineSettings.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    OnlineSettings::setShippedFile(args.at(2));
    const OnlineSettings &settings = OnlineSettings::instance();
    setOnlineIdentity(settings.brand, settings.editorName, settings.productId);
    QTextStream out(stdout);
    if (args.at(1) == QLatin1String("deviceid")) {
        out << deviceIdString() << '\n';
    } else if (args.at(1) == QLatin1String("adapter")) {
        const QVector<NetworkAdapter> adapters = networkAdapters();
        const int chosen = chooseAdapter(adapters);
        out << (chosen < 0 ? QString() : adapters[chosen].name) << '\n';
    } else {
        return 2;
    }
    return 0;
}
