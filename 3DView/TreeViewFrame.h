// The scene tree panel: a small translucent panel over the 3D view with one
// opacity slider per group of scene objects (the arches, the expander, the
// framework, the TADs, brackets, jigs, ...) and a tool bar with the annotation,
// measuring and help buttons.
//
// The panel owns no scene object: a group is defined by object names only and
// its members are looked up in the scene at each use. A slider runs from 0 to
// 100 and gives the opacity of every member in percent; 0 also hides them.
// The step commands set which rows are usable and visible for their step and
// set opacities from code; the user then moves the sliders.
//
// The panel lives in the view layer: the measures and annotations pages and the
// wizard's current step belong to the application, which it reaches through
// the two page signals and the frame-step test the application installs.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class CustomOpenGLScene;
class Object3D;
class QSlider;
class QLabel;
class QToolButton;
struct Ui_TreeViewFrame;

// The groups of the panel; the value selects the group's label and slider.
enum TreeElement : int {
    UPPER_ARCH = 0,
    LOWER_ARCH = 1,
    EXPANDER = 2,
    FRAMEWORK = 3,
    TADS = 4,
    FASTENERS = 5,
    SUPPORTS = 6,
    UPPER_BRACKETS = 7,
    UPPER_JIGS = 8,
    LOWER_BRACKETS = 9,
    LOWER_JIGS = 10,
    UPPER_DISCHARGES = 11,
    UPPER_LEFT_BAR = 12,
    UPPER_RIGHT_BAR = 13,
    LOWER_DISCHARGES = 14,
    LOWER_LEFT_BAR = 15,
    LOWER_RIGHT_BAR = 16,
};

// Sets the slider's tooltip to its value and, when asked, shows it at once at
// the mouse cursor.
void updateSliderToolTip(QSlider* slider, bool show);

class TreeViewFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int ElementCount = 17;

    explicit TreeViewFrame(CustomOpenGLScene* scene);
    ~TreeViewFrame() override;
    TreeViewFrame(const TreeViewFrame&) = delete;
    TreeViewFrame& operator=(const TreeViewFrame&) = delete;

    Ui_TreeViewFrame* form() const { return ui; }

    // ---- opacity from code ----
    // Moves the element's slider to percent without running its slot; with
    // apply the group's members then get the opacity (percent / 100) and are
    // shown exactly when percent > 0.
    void setOpacity(TreeElement element, int percent, bool apply);
    // On/off flags: 1 the lower arch; 2 the expander (with the bracket and jig
    // rows); 3 to 6 the framework and supports; any other value the upper arch.
    void setOpacityOnOffMode(TreeElement element, bool on);
    // Opacity percent / 100 and, with setVisibility, the visibility rule; a
    // null object is ignored.
    static void updateObjectView(Object3D* object, int percent, bool setVisibility);
    static void updateObjectsView(QList<Object3D*>& objects, int percent);

    // ---- per element (an element outside 0..16 changes nothing and answers
    //      false, or 1 for the opacity) ----
    void setElementVisibile(TreeElement element, bool visible);
    void setElementEnabled(TreeElement element, bool enabled);
    bool isElementEnabled(TreeElement element) const;
    // Whether the slider's value is above 0 (not the widget's visibility).
    bool isElementVisible(TreeElement element) const;
    // The slider's value in percent.
    float getElementOpacity(TreeElement element) const;

    // ---- group definitions ----
    // A preview object stands for the framework (supports) group; its slider
    // then moves between 40 and 100 instead of 0 and 100.
    void setStructureNamePreview(const QString& name);
    void setSupportsNamePreview(const QString& name);
    void resetStructureName();
    void resetSupportsName();
    QString getStructureNamePreview() const { return structurePreviewName; }
    QString getSupportsNamePreview() const { return supportsPreviewName; }
    // The TADs row drives the shells containing name (the analogs shown in the
    // TADs' place) instead of the screws; the row keeps its label "TADs" and
    // says so in its tool tip. An empty name gives the screws back.
    void useAlternativeTADS(const QString& toolTip, const QString& name);
    void resetTADSModels();
    // Exact names of the two arch models ("upperArch" and "lowerArch" at first).
    void setUpperName(const QString& name) { upperName = name; }
    void setLowerName(const QString& name) { lowerName = name; }
    QString getUpperName() const { return upperName; }
    QString getLowerName() const { return lowerName; }
    // Further objects the arch sliders drive: the first shell containing each
    // text. With hideCurrent the first objects of the current texts are hidden
    // (opacity 0) before the new lists take effect.
    void setExtendedEntites(const QList<QString>& upper, const QList<QString>& lower, bool hideCurrent);
    void cleanExtendedEntites();
    // The arch sliders also drive the segmented teeth (a faint overlay on a
    // fully opaque arch).
    void setTeethEnabled(bool on) { teethEnabled = on; }
    bool areTeethEnabled() const { return teethEnabled; }
    // Jigs flagged as colliding (drawn red) stay as they are below 40 %.
    void setCollidingJigsAwaysVisible(bool on) { collidingJigsAlwaysVisible = on; }

    // ---- rows as a whole ----
    void showElements(bool upper, bool lower, bool expander, bool framework, bool tads, bool fasteners,
                      bool supports, bool upperBrackets, bool upperJigs, bool lowerBrackets, bool lowerJigs,
                      bool upperDischarges, bool lowerDischarges, bool upperBars, bool lowerBars);
    // Enables the rows whose groups exist, their sliders at the full or the
    // empty position (slots not run), shows or hides the TADs and fasteners rows
    // and the discharge-area and bar rows, and enables the tool bar.
    void updateTree(bool showTadsAndFasteners, bool showDischargesAndBars);
    // Enables each row the step allows and whose group exists; with setValues
    // the sliders move with their slots running, so the objects follow.
    void enabledElements(bool upper, bool lower, bool expander, bool framework, bool tads, bool fasteners,
                         bool supports, bool upperBrackets, bool upperJigs, bool lowerBrackets, bool lowerJigs,
                         bool upperDischarges, bool lowerDischarges, bool upperBars, bool lowerBars,
                         bool setValues);
    // Every row and the tool bar disabled (during background work).
    void freeze();
    // Shows the rows of the arches, expander, framework, supports, TADs and fasteners.
    void resetVisibility();

    // ---- annotations ----
    void setAnnotationsVisible(bool visible);
    void setAnnotationsEnabled(bool on);
    void enableEditAnnotation(bool enable);
    void setEditAnnotationVisibile(bool visible);
    void enableToggleAnnotation(bool enable, bool alsoShow);

    // ---- measures and help ----
    void enabledMeasures(bool enable);
    void enabledHelp(bool enable, const QString& address);
    QString getHelpUrl() const { return helpUrl; }

    // ---- modes ----
    // True without any shell, or while handles, picking or area selection are on.
    bool sceneInteractionBusy() const;
    bool isMeasuring() const { return measuring; }
    bool isEditingAnnotations() const { return editingAnnotations; }

    // The application's answer to "is the frame step the current step" (the
    // supports slider then also shows or hides the model tag and the first label).
    void setFrameStepTest(std::function<bool()> test) { frameStepTest = std::move(test); }

signals:
    // The new visibility of the annotations, each time onToggleAnnotations runs.
    void toggleAnnotation(bool visible);
    // The application switches to (true) or from the measures page.
    void measuresPageToggled(bool on);
    // The same for the annotations page.
    void annotationsPageToggled(bool on);

public slots:
    void onEditAnnotations(bool on);
    void onSceneInteractionModeChanged();
    void onMeasures(bool on);
    void onUpperChange(int value);
    void onUpperBracketsChange(int value);
    void onUpperJigsChange(int value);
    void onLowerChange(int value);
    void onLowerBracketsChange(int value);
    void onLowerJigsChange(int value);
    void onUpperDischargedChange(int value);
    void onLowerDischargedChange(int value);
    void onUpperLeftBarChange(int value);
    void onUpperRightBarChange(int value);
    void onLowerLeftBarChange(int value);
    void onLowerRightBarChange(int value);
    void onExpanderChange(int value);
    void onFrameWorkChange(int value);
    void onSupportsChange(int value);
    void onTADSChange(int value);
    void onFastenerChange(int value);
    void onToggleAnnotations(bool visible);
    void onHelp();

private:
    static bool validElement(int element) { return element >= 0 && element < ElementCount; }
    QSlider* slider(int element) const;
    QLabel* label(int element) const;
    void setRowEnabled(int element, bool enabled);
    void setRowVisible(int element, bool visible);
    // Moves a slider without running its slot.
    static void setSliderSilently(QSlider* slider, int value);

    // Group members, looked up in the scene at each call.
    QList<Object3D*> expanderShells() const;
    QList<Object3D*> tadShells() const;
    QList<Object3D*> containing(std::initializer_list<const char*> texts) const;
    QString tadsText() const;
    // The framework's member; with hidePlain, "frameWork" is hidden when the
    // refined model stands for it.
    Object3D* frameworkMember(bool hidePlain) const;
    Object3D* supportsMember() const;
    // An arch slider's work: the model, its extended entities and the teeth.
    bool archChange(int element, const QString& modelName, const QList<QString>& extended, bool onOffMode,
                    const char* teethA, const char* teethB, int value);
    // Bracket and jig sliders.
    void bracketsChange(int element, const char* first, const char* second, bool jigs, int value);
    void exactChange(int element, const char* name, int value);
    void containingChange(int element, const QList<Object3D*>& members, bool onOffMode, int value);
    // The bracket and jig visibility rule and the colliding-jig rule.
    void applyToBracket(Object3D* member, int percent, bool jigs) const;
    // Snaps a value in on/off mode and moves the slider to it.
    int snapPlain(int element, int value) const;
    int snapPair(int element, int value, double low, double high) const;
    void refreshModeButtons();
    // Enters or leaves measuring or annotation editing (the two exclude each
    // other); false when entering is refused with the given message.
    bool switchExclusiveMode(bool on, bool& mode, bool otherMode, QToolButton* button, const QString& refusal);
    void repaintScene() const;

    Ui_TreeViewFrame* ui = nullptr;
    CustomOpenGLScene* scene = nullptr;
    bool upperOnOffMode = false;
    bool lowerOnOffMode = false;
    bool expanderOnOffMode = false;
    bool structureOnOffMode = true;
    bool showValueTip = true;
    QString upperName;
    QString lowerName;
    QString alternativeTadsName;
    QString helpUrl;
    bool annotationsEnabled = true;
    bool measuring = false;
    bool editingAnnotations = false;
    QString structurePreviewName;
    double structureLow = 0.0;
    double structureHigh = 100.0;
    QString supportsPreviewName;
    double supportsLow = 0.0;
    double supportsHigh = 100.0;
    QList<QString> upperExtendedEntities;
    QList<QString> lowerExtendedEntities;
    bool teethEnabled = false;
    bool collidingJigsAlwaysVisible = false;
    std::function<bool()> frameStepTest;
};
