/*
 * Shows the visible child categories of a library node as a centred row of tab buttons, of which
 * one is checked at a time. setViewData builds the buttons and ties each to its node, and a click,
 * by the user or through SetSelectedTag, ends in OnButton, which moves the checked state and emits
 * the node. retranslate later replaces the texts from the same nodes, so the nodes must stay alive
 * as long as their buttons.
 */
#include "library/views/QGMPanelTag.h"

#include "editor/common/EditorSkins.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "widgets/QGMHelpers.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The tabs carry their category node.
QGMTMBaseNode *nodeOf(const QGMTMDataButton *button)
{
    // The cast relies on setViewData storing a QGMTMBaseNode as the data item; a null button gives
    // null.
    return button ? static_cast<QGMTMBaseNode *>(button->dataItem()) : nullptr;
}

} // namespace

void Ui_QGMPanelTag::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("QGMPanelTag"));
    form->resize(752, 362);
    verticalLayoutWidget = new QWidget(form);
    verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
    verticalLayoutWidget->setGeometry(QRect(90, 100, 551, 171));
    // The layout serves the strip itself (below); its original holder stays empty and out of the way.
    verticalLayoutWidget->hide();
    // Created without a parent; the constructor's setLayout hands it and the nested layouts to the
    // panel.
    m_verticalLayout = new QVBoxLayout;
    m_verticalLayout->setObjectName(QStringLiteral("m_verticalLayout"));
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    m_horizontalLayout = new QHBoxLayout;
    m_horizontalLayout->setObjectName(QStringLiteral("m_horizontalLayout"));
    horizontalLayout->addLayout(m_horizontalLayout);
    // The two expanding spacers share the spare width and so keep the tabs centred, while the
    // vertical one below pushes the row to the top.
    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer_2);
    m_verticalLayout->addLayout(horizontalLayout);
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_verticalLayout->addItem(verticalSpacer);
    retranslateUi(form);
}

void Ui_QGMPanelTag::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("QGMPanelTag", "Form"));
}

QGMPanelTag::QGMPanelTag(QWidget *parent) : QGMTMBasePanelTag(parent)
{
    setupUi(this);
    setLayout(m_verticalLayout);
    setMouseTracking(true);
}

QGMPanelTag::~QGMPanelTag()
{
    // A deleted button removes itself from the panel's children, so it is not deleted twice. The
    // single label is left to the panel as its parent.
    qDeleteAll(m_buttons);
    m_buttons.clear();
}

void QGMPanelTag::setViewData(QGMTMBaseNode *node)
{
    m_root = node;
    if (!node || node->childCount() == 0)
        return;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // It pointed to one of the buttons just deleted, and OnButton would otherwise use it on the
    // next click.
    m_checkedButton = nullptr;
    delete m_singleLabel;
    m_singleLabel = nullptr;

    for (QTreeNode *child : node->children()) {
        auto *category = dynamic_cast<QGMTMBaseNode *>(child);
        // Skipped children get no button, so tab indexes count visible categories: with the second
        // of three children hidden, index 1 is the third child.
        if (!category || !category->isShownAsCategory())
            continue;
        auto *button = new QGMTMDataButton(this);
        button->setDataItem(category);
        initTabButtonStyle(button);
        button->setFixedHeight(38);
        connect(button, &QGMBaseButton::clicked, this, &QGMPanelTag::OnButton);
        button->setText(QString::fromUtf8(category->name()));
        button->setToolTip(QString::fromUtf8(category->getString(LibraryKeys::CategoryToolTip)));
        m_horizontalLayout->addWidget(button);
        m_buttons.append(button);
    }

    // A lone category is shown as a plain label. Its button is hidden but stays in m_buttons, so
    // SetSelectedTag(0) can still click it and select the category.
    if (m_buttons.size() == 1) {
        QGMTMDataButton *only = m_buttons.first();
        only->hide();
        m_singleLabel = new QLabel(this);
        m_singleLabel->setFixedHeight(only->height());
        m_singleLabel->setText(only->text());
        initLabelStyle(m_singleLabel, 13);
        m_horizontalLayout->addWidget(m_singleLabel);
    }
}

void QGMPanelTag::SetSelectedTag(int index)
{
    if (m_buttons.isEmpty() || index < 0 || index >= m_buttons.size())
        return;
    // click() runs OnButton before it returns, so receivers of emitSelectedTag are called before
    // m_selectedIndex changes. On the tab already checked it does nothing, because that button is
    // disabled.
    m_buttons.at(index)->click();
    m_selectedIndex = index;
    QGMTMBasePanelTag::SetSelectedTag(index);
}

void QGMPanelTag::OnButton()
{
    if (!m_root)
        return;
    // sender() is null when the slot is called directly, so such a call has no effect.
    auto *button = qobject_cast<QGMTMDataButton *>(sender());
    if (!button)
        return;
    if (m_checkedButton) {
        m_checkedButton->setChecked(false);
        m_checkedButton->setEnabled(true);
    }
    m_checkedButton = button;
    button->setChecked(true);
    // Disabling the checked tab keeps a second click from toggling it off or emitting again; the
    // next selection enables it.
    button->setEnabled(false);
    emit emitSelectedTag(nodeOf(button));
}

void QGMPanelTag::retranslate()
{
    QGMTMBasePanelTag::retranslate();
    const QString language = QGMTMBaseViewWidget::libraryLanguageCode();
    if (!m_root || language.isEmpty() || m_buttons.isEmpty())
        return;
    for (QGMTMDataButton *button : m_buttons) {
        const QGMTMBaseNode *node = nodeOf(button);
        if (!node)
            continue;
        // The node's own name and description are the fallback when the language has no entry or
        // an empty one.
        QString name = QString::fromUtf8(node->name());
        QString description = QString::fromUtf8(node->getString(LibraryKeys::CategoryDescription));
        const QString localName = node->names().value(language);
        if (!localName.isEmpty())
            name = localName;
        const QString localDescription = node->descriptions().value(language);
        if (!localDescription.isEmpty())
            description = localDescription;
        button->setText(name);
        button->setToolTip(toolTipHtml(name, description));
        // The visible label has to follow the hidden button's text by hand.
        if (m_singleLabel && m_buttons.size() == 1)
            m_singleLabel->setText(name);
    }
}
