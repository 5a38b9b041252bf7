#pragma once

// The one-row header above the split-screen cell list: icon, title and two optional buttons, Edit and Delete, at
// the right end. Both buttons start hidden; while hidden they raise nothing.

#include <QWidget>

class QLabel;
class QGMBaseButton;
class QGMWidget;

class QGMSSViewControl : public QWidget
{
    Q_OBJECT
public:
    explicit QGMSSViewControl(QWidget *parent = nullptr);

    QGMWidget *iconArea() const { return m_icon; }
    QLabel *titleLabel() const { return m_title; }
    QGMBaseButton *editButton() const { return m_edit; }
    QGMBaseButton *deleteButton() const { return m_delete; }

signals:
    void emitEdit();
    void emitDelete();

public slots:
    void setTitle(const QString &title);
    // path is below the program folder; the icon shows the upper half of the image.
    void setIcon(const QString &path);
    void setEditShow(bool show);
    void setDeleteShow(bool show);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    QGMWidget *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QGMBaseButton *m_edit = nullptr;
    QGMBaseButton *m_delete = nullptr;
};
