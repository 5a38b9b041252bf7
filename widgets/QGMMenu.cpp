/*
 * Builds a popup menu around a style object of its own and forwards the appearance setters to it.
 * Both constructors end in setUp(), which creates that style, so the setters can dereference it
 * without a test. Image setters load through the image cache and pass a null image for a missing
 * file.
 */
#include "widgets/QGMMenu.h"
#include "widgets/QGMImageCache.h"

#include "widgets/QGMMenuStyle.h"

#include <QFileInfo>

struct QGMMenu::Private
{
    QGMMenuStyle *style = nullptr;
};

QGMMenu::QGMMenu(QWidget *parent)
    : QMenu(parent)
    , d(new Private)
{
    setUp();
}

QGMMenu::QGMMenu(const QString &title, QWidget *parent)
    : QMenu(title, parent)
    , d(new Private)
{
    setUp();
}

void QGMMenu::setUp()
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // QWidget::setStyle() takes no ownership, so the destructor deletes the style. The style also
    // does not reach child widgets: a submenu needs its own, which addStyledMenu() gives it.
    d->style = new QGMMenuStyle(nullptr);
    setStyle(d->style);
}

QGMMenu::~QGMMenu()
{
    delete d->style;
    delete d;
}

// The menu keeps ownership; the pointer is valid no longer than the menu.
QGMMenuStyle *QGMMenu::menuStyle() const { return d->style; }
void QGMMenu::setBorderWidth(int width) { d->style->setPanelWidth(width); }
void QGMMenu::setFrameColor(const QColor &color) { d->style->setFrameColor(color); }
void QGMMenu::setEmptyAreaColor(const QColor &color) { d->style->setEmptyAreaColor(color); }
void QGMMenu::setItemBackgroundColor(const QColor &color) { d->style->setItemBackgroundColor(color); }
void QGMMenu::setItemTextColor(const QColor &color) { d->style->setItemTextColor(color); }
void QGMMenu::setSelectedBackgroundColor(const QColor &color) { d->style->setSelectedBackgroundColor(color); }
void QGMMenu::setSelectedTextColor(const QColor &color) { d->style->setSelectedTextColor(color); }
void QGMMenu::setDisabledBackgroundColor(const QColor &color) { d->style->setDisabledBackgroundColor(color); }
void QGMMenu::setDisabledTextColor(const QColor &color) { d->style->setDisabledTextColor(color); }
void QGMMenu::setSeparatorColor(const QColor &color) { d->style->setSeparatorColor(color); }

static QImage imageIfExists(const QString &file)
{
    return QFileInfo::exists(file) ? QGMImageCache::image(file) : QImage();
}

void QGMMenu::setRadioImageFile(const QString &file)
{
    d->style->setRadioImage(imageIfExists(file));
}

void QGMMenu::setCheckImageFiles(const QString &checkedFile, const QString &uncheckedFile)
{
    // Each file is tested separately, so one missing image leaves the other in use.
    d->style->setCheckImages(imageIfExists(checkedFile), imageIfExists(uncheckedFile));
}

// With a null parent the menu is attached to nothing and the caller must delete it.
QMenu *addStyledMenu(QWidget *parent, const QString &title)
{
    auto menu = new QGMMenu(title, parent);
    if (parent)
        parent->addAction(menu->menuAction());
    return menu;
}
