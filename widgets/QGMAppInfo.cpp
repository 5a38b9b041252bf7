/*
 * Holds one shared set of product texts, layout sizes and a font behind a lazily created object.
 * The first call of instance() builds it with the defaults below, and later calls return the same
 * object until destroyInstance() deletes it. The accessors read and write the private struct
 * directly and notify nobody, so a value changed later reaches only code that asks again.
 */
#include "widgets/QGMAppInfo.h"

struct QGMAppInfo::Private
{
    QString productName;
    QString productTitle;
    QString programName;
    QString subFolderName;
    int titleBarHeight = 30;
    int buttonBarHeight = 50;
    QMargins contentMargins{0, 0, 0, 0};
    QFont font;
};

namespace {
QGMAppInfo *g_appInfo = nullptr;
}

QGMAppInfo::QGMAppInfo() : d(new Private) {}

QGMAppInfo::~QGMAppInfo() { delete d; }

QGMAppInfo *QGMAppInfo::instance()
{
    if (!g_appInfo)
        g_appInfo = new QGMAppInfo;
    return g_appInfo;
}

// Pointers obtained from instance() dangle after this call. Resetting the global to null is what
// lets the next instance() build a new object; calling this twice is harmless, since deleting null
// does nothing.
void QGMAppInfo::destroyInstance()
{
    delete g_appInfo;
    g_appInfo = nullptr;
}

QString QGMAppInfo::productName() const { return d->productName; }
void QGMAppInfo::setProductName(const QString &name) { d->productName = name; }
QString QGMAppInfo::productTitle() const { return d->productTitle; }
void QGMAppInfo::setProductTitle(const QString &title) { d->productTitle = title; }
QString QGMAppInfo::programName() const { return d->programName; }
void QGMAppInfo::setProgramName(const QString &name) { d->programName = name; }
QString QGMAppInfo::subFolderName() const { return d->subFolderName; }
void QGMAppInfo::setSubFolderName(const QString &name) { d->subFolderName = name; }

void QGMAppInfo::setBarHeights(int titleBar, int buttonBar)
{
    d->titleBarHeight = titleBar;
    d->buttonBarHeight = buttonBar;
}

int QGMAppInfo::titleBarHeight() const { return d->titleBarHeight; }
int QGMAppInfo::buttonBarHeight() const { return d->buttonBarHeight; }
// One value serves all four sides: 8 gives margins of 8, 8, 8, 8.
void QGMAppInfo::setContentMargins(int margin) { d->contentMargins = QMargins(margin, margin, margin, margin); }
QMargins QGMAppInfo::contentMargins() const { return d->contentMargins; }
void QGMAppInfo::setFont(const QFont &font) { d->font = font; }
QFont QGMAppInfo::font() const { return d->font; }
