#include "SaveCollageDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QStandardPaths>

CSaveCollageDlg::CSaveCollageDlg(QWidget* pParent) : QFileDialog(pParent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle(QStringLiteral("Save Collage As"));
    setNameFilter(QStringLiteral("PNG Pictures (*.png)"));
    setDefaultSuffix(QStringLiteral("png"));
    setDirectory(DefaultFolder());
    selectFile(QStringLiteral("collage.png"));

    m_pSaveLinks = new QCheckBox(QStringLiteral("Save links too"), this);
    m_pSaveLinks->setObjectName(QStringLiteral("checkSaveLinks"));
    m_pSaveLinks->setToolTip(QStringLiteral("Also write an HTML page beside the picture whose regions open "
                                            "each picture's page"));
    // Qt's own dialog lays itself out on a grid: the box goes on a row of its own below it.
    if (auto* pGrid = qobject_cast<QGridLayout*>(layout()))
        pGrid->addWidget(m_pSaveLinks, pGrid->rowCount(), 0, 1, pGrid->columnCount());
}

QString CSaveCollageDlg::DefaultFolder() {
    // Without a pictures folder the dialog would open wherever the program was started from.
    QString strPictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!strPictures.isEmpty() && QDir(strPictures).exists())
        return strPictures;
    return QDir::homePath();
}

QString CSaveCollageDlg::GetPath() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

bool CSaveCollageDlg::GetSaveLinks() const {
    return m_pSaveLinks->isChecked();
}

void CSaveCollageDlg::SetSaveLinks(bool bSaveLinks) {
    m_pSaveLinks->setChecked(bSaveLinks);
}
