#pragma once

// A combo box whose list items may carry a check mark (the recorder's screen chooser marks the chosen screen).
// The closed box shows only its face picture with an arrow picture in its bottom-right corner; without a face
// picture it draws as a plain combo box.

#include <QComboBox>
#include <QImage>

class QCheckboxCombobox : public QComboBox
{
    Q_OBJECT
public:
    explicit QCheckboxCombobox(QWidget *parent = nullptr);
    ~QCheckboxCombobox() override;

    bool setFaceImageFile(const QString &path);
    bool setArrowImageFile(const QString &path);
    bool setCheckImageFile(const QString &path);
    void setCheckImage(const QImage &image);
    QImage checkImage() const { return m_check; }

    void setItemChecked(int index, bool checked);
    bool isItemChecked(int index) const;
    // Checks the item and clears the marks of all others.
    void checkOnly(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_face;
    QImage m_arrow;
    QImage m_check;
};
