// The guide of the first start: four full-screen pictures paged sideways, then the
// service terms, which the customer must accept before the map tab shows. Accepting
// ends the first run for good; refusing ends the process with nothing stored, so the
// next start shows the guide again.
#pragma once

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/navigation/ViewController.h"
#include "ui/EnterMapViewProtocol.h"

#include <QList>
#include <QPointer>

class ImageView;

class GuideViewController : public ViewController, public ScrollViewDelegate, public EnterMapViewProtocol
{
    Q_OBJECT
public:
    explicit GuideViewController(QObject *parent = nullptr);
    ~GuideViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Builds the pages and the go button on the last one.
    void customAppear();
    // Presents the service terms, unless they are up already.
    void handleEnterPress();

    void scrollViewDidScroll(ScrollView *scrollView) override;
    void customEnterMapView() override;

    bool prefersStatusBarHidden() const { return true; }

private:
    // A full-screen picture is large: only the page shown and its neighbours hold one.
    void showPicturesAround(int page);
    QString pictureName(int page) const;
    void prepareTheTerms(ScrollView *scrollView);
    QList<QPointer<ImageView>> m_pages;
    bool m_preparingTerms = false;
};
