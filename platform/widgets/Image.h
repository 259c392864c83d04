#pragma once

#include "platform/widgets/Control.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace platform {

// A picture on the window: drawn from its top-left corner at its own size (clipped to the bounds), or,
// with Stretch, scaled to fill the bounds. It lies behind the controls created after it among its
// siblings and takes neither clicks nor focus, so what lies over it works as usual. Designed as a
// QWidget with the dynamic properties "Picture" (a resource path such as ":/about/background.png") and
// "Stretch" (stdset="0").
class TImage : public TControl<QWidget> {
    Q_OBJECT
    Q_PROPERTY(QString Picture READ PicturePath WRITE LoadPicture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
public:
    explicit TImage(QWidget* parent = nullptr);

    const QPixmap& Picture() const { return picture_; }
    void SetPicture(const QPixmap& picture);
    // Loads the picture from a file or resource; a path that does not load leaves the image empty.
    void LoadPicture(const QString& path);
    QString PicturePath() const { return path_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QString path_;
    bool stretch_ = false;
};

} // namespace platform
