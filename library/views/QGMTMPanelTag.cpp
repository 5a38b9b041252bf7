/*
 * Presents the children of a group node as a centred row of checkable buttons and announces the
 * chosen child. The base class writes translated tool tips into the nodes, and the button bar
 * copies them from there. Buttons and children are matched by position, so setViewData() builds
 * the row in child order and OnButton() turns the sender's position back into a node.
 * SetSelectedTag() goes through the same click path, so a choice from code and one by mouse have
 * the same effect.
 */
#include "library/views/QGMTMPanelTag.h"

#include "editor/common/EditorSkins.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace LibraryKeys;

QGMTMBasePanelTag::QGMTMBasePanelTag(QWidget *parent) : QGMTMWidget(parent) {}

void QGMTMBasePanelTag::retranslate()
{
    const QString language = QGMTMBaseViewWidget::libraryLanguageCode();
    if (!m_node || language.isEmpty())
        return;
    for (QTreeNode *child : m_node->children()) {
        QString name = QString::fromUtf8(child->name());
        QString description = QString::fromUtf8(child->getString(CategoryDescription));
        if (auto *category = dynamic_cast<QGMTMBaseNode *>(child)) {
            const QString localName = category->names().value(language);
            // An empty result means there is no translation, and the node's own name stays. Name
            // and description fall back separately, so a tool tip may mix the two sources.
            if (!localName.isEmpty())
                name = localName;
            const QString localDescription = category->descriptions().value(language);
            if (!localDescription.isEmpty())
                description = localDescription;
        }
        child->setString(CategoryToolTip, toolTipHtml(name, description).toUtf8());
    }
}

QGMTMPanelTag::QGMTMPanelTag(QWidget *parent) : QGMTMBasePanelTag(parent)
{
    setObjectName(QStringLiteral("QGMTMPanelTag"));
    resize(752, 362);
    setWindowTitle(tr("Form"));
    m_verticalLayout = new QVBoxLayout;
    m_verticalLayout->setObjectName(QStringLiteral("m_verticalLayout"));
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_outerLayout = new QHBoxLayout;
    m_outerLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // Expanding spacers of equal size on both sides centre the button row; the vertical one added
    // last pushes it to the top.
    m_outerLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_horizontalLayout = new QHBoxLayout;
    m_horizontalLayout->setObjectName(QStringLiteral("m_horizontalLayout"));
    m_outerLayout->addLayout(m_horizontalLayout);
    m_outerLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_verticalLayout->addLayout(m_outerLayout);
    m_verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    setLayout(m_verticalLayout);
    setMouseTracking(true);
    m_selectedTag = -1;
    m_node = nullptr;
}

void QGMTMPanelTag::retranslate()
{
    // The base has to run first: it refreshes the tool tip strings in the nodes that the loop
    // below copies to the buttons.
    QGMTMBasePanelTag::retranslate();
    if (!m_node)
        return;
    for (int i = 0; i < m_buttons.size() && i < m_node->childCount(); ++i)
        m_buttons.at(i)->setToolTip(QString::fromUtf8(m_node->child(i)->getString(CategoryToolTip)));
}

void QGMTMPanelTag::setViewData(QGMTMBaseNode *node)
{
    m_node = node;
    if (!node || node->childCount() == 0)
        return;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // The checked button was among those just deleted, so the pointer must be dropped before
    // OnButton() could use it.
    m_checked = nullptr;
    for (QTreeNode *child : node->children()) {
        auto *button = new QGMBaseButton(this);
        initTahomaFont(button, 13);
        button->setStateImageFile(appFilePath(QStringLiteral("/image/common/btn_tab.png")), 0);
        button->setTextColors(QColor(240, 240, 240), QColor(240, 240, 240), QColor(255, 203, 45), QColor(102, 97, 108));
        button->setCheckable(true);
        button->setFixedHeight(38);
        button->setText(QString::fromUtf8(child->name()));
        button->setToolTip(QString::fromUtf8(child->getString(CategoryToolTip)));
        connect(button, &QPushButton::clicked, this, &QGMTMPanelTag::OnButton);
        m_horizontalLayout->addWidget(button);
        m_buttons.append(button);
    }
}

void QGMTMPanelTag::OnButton()
{
    if (!m_node || m_node->childCount() == 0)
        return;
    auto *button = qobject_cast<QGMBaseButton *>(sender());
    // Outside a signal call sender() is null, the position is then -1 and the call ends without a
    // change.
    const int index = m_buttons.indexOf(button);
    if (index < 0 || index >= m_node->childCount())
        return;
    if (m_checked && m_checked != button) {
        m_checked->setChecked(false);
        m_checked->setEnabled(true);
    }
    button->setChecked(true);
    // A click on a checkable button toggles it. Disabling the chosen one keeps a second click from
    // unchecking it, which is why the previous button is enabled again above.
    button->setEnabled(false);
    m_checked = button;
    m_selectedTag = index;
    emit emitSelectedTag(dynamic_cast<QGMTMBaseNode *>(m_node->child(index)));
}

void QGMTMPanelTag::SetSelectedTag(int index)
{
    if (m_buttons.isEmpty() || index < 0 || index >= m_buttons.size() || !m_node || index >= m_node->childCount())
        return;
    // click() runs OnButton() before it returns. A disabled button ignores it, so choosing the
    // checked tag again emits no second signal.
    m_buttons.at(index)->click();
    m_selectedTag = index;
}

void QGMTMPanelTag::paintEvent(QPaintEvent *event)
{
    QGMTMBasePanelTag::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), QColor(41, 38, 44));
}
