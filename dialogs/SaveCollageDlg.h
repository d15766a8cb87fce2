#pragma once

#include <QFileDialog>
#include <QString>

class QCheckBox;

// CSaveCollageDlg: where to save the collage as a PNG file, with a "Save links too" check box for
// the HTML page of its links. Qt's own file dialog, so that the box can stand in it.
class CSaveCollageDlg : public QFileDialog {
    Q_OBJECT

public:
    explicit CSaveCollageDlg(QWidget* pParent = nullptr);

    // The user's pictures folder, or the home folder when there is none.
    static QString DefaultFolder();
    // The chosen file, after exec() accepted.
    QString GetPath() const;
    bool GetSaveLinks() const;
    void SetSaveLinks(bool bSaveLinks);

private:
    QCheckBox* m_pSaveLinks = nullptr;
};
