/*
 * Builds the scrolling page and passes page-wide calls on to its modules. A subclass fills
 * m_modules through addModule(), and the changer, translation and manager-mode calls then walk
 * that list. addModule() does not hand over a changer, so modules have to be added before
 * setDataChanger() is called.
 */
#include "attributes/QBaseAttributeSetWgt.h"

#include "attributes/QAttributeModuleWgt.h"
#include "editor/common/EditorSkins.h"
#include "ui_QBaseAttributeSetWgt.h"
#include "widgets/QGMScrollBar.h"

QBaseAttributeSetWgt::QBaseAttributeSetWgt(QWidget *parent)
    : QGMWidget(parent)
    , ui(new Ui::QBaseAttributeSetWgt)
{
    ui->setupUi(this);
    QPalette pal = ui->m_content->palette();
    pal.setColor(QPalette::Window, QColor(49, 49, 49));
    ui->m_content->setPalette(pal);
    // The palette's Window colour is painted only once the widget fills its own background.
    ui->m_content->setAutoFillBackground(true);

    auto *bar = new QGMScrollBar(Qt::Vertical, ui->m_scrollArea);
    initColorScrollBarStyle(bar, QColor(49, 49, 49));
    bar->setSingleStep(2);
    // The scroll area takes ownership of the bar and deletes the one it had.
    ui->m_scrollArea->setVerticalScrollBar(bar);
}

QBaseAttributeSetWgt::~QBaseAttributeSetWgt()
{
    // Frees the Ui structure alone; the widgets it points to are children and go with QWidget's
    // destructor.
    delete ui;
}

void QBaseAttributeSetWgt::setDataChanger(QMediaDataChanger *changer)
{
    if (!changer)
        return;
    m_dataChanger = changer;
    for (QAttributeModuleWgt *module : m_modules)
        module->setDataChanger(changer);
}

void QBaseAttributeSetWgt::retranslate()
{
    for (QAttributeModuleWgt *module : m_modules)
        module->retranslate();
}

void QBaseAttributeSetWgt::runManagerMode(bool on)
{
    for (QAttributeModuleWgt *module : m_modules)
        module->runManagerMode(on);
}

QWidget *QBaseAttributeSetWgt::contentWidget() const
{
    return ui->m_content;
}

QVBoxLayout *QBaseAttributeSetWgt::moduleLayout() const
{
    return ui->m_moduleLayout;
}

void QBaseAttributeSetWgt::addModule(QAttributeModuleWgt *module)
{
    if (!module)
        return;
    ui->m_moduleLayout->addWidget(module);
    m_modules.append(module);
}
