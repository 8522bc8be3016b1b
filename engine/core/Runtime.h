#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

namespace Engine {

// A template: a factory that fills a fresh object with its components, field values and
// children, the way the scene builders do.
using Template = std::function<void(Object&)>;

// The frame loop and the owner of everything live: the active scene, the scene kept across
// loads, the scheduler, the systems and the input state.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime that runs now (the most recently made one still alive).
    static Runtime* Current() { return current_; }

    SceneManager& sceneManager() { return sceneManager_; }
    Scheduler& scheduler() { return scheduler_; }
    Input& input() { return input_; }
    const Time& time() const { return time_; }

    // Loads the first scene at once (index 0 unless told otherwise).
    void Start(int sceneIndex = 0);
    // One frame: input, first-frame steps, OnUpdate, delayed calls, routines, systems, then the
    // end of the frame (destructions, a requested scene load, a requested quit).
    // `caughtUp` is time that passed before this frame while nothing could change (the host
    // rested): the clock moves on by it as well, so what was scheduled in it comes due, but it is
    // not the frame's step, so what starts moving in this frame (a tap woke the app) moves from
    // its first step rather than jumping by the whole rest.
    void Frame(float deltaTime = 1.0f / 60.0f, double caughtUp = 0);
    // Frames of the given step until the clock has advanced by at least the given time.
    void RunFor(double seconds, float step = 1.0f / 60.0f);
    void RunFrames(int count, float step = 1.0f / 60.0f);
    bool isRunningFrame() const { return inFrame_; }

    // Whether the next frame can differ from the last one drawn. A front end draws and presents
    // only frames that can, and otherwise waits for the next input or the next scheduled moment;
    // the browser's front end asks the same. True while input is queued, a tween, routine or
    // particle system runs, something asked for a frame, first-frame steps or a scene load
    // wait, or the frame just run changed what is drawn (the tree, a layout, a text, a colour).
    bool NextFrameCanDiffer() const;
    // Whether the frame just run changed what is drawn; a frame that did not need not be shown.
    bool lastFrameChanged() const { return lastFrameChanged_; }
    // The frame clock's time of the next scheduled moment (a delayed call, a routine's timed wait,
    // a system's own check such as the reminders'); infinity when nothing is scheduled.
    double NextScheduledTime() const;
    // Asks for the next frame: a component that moves on its own asks in each of its updates, a
    // front end when its picture was lost (the window exposed or resized).
    void RequestFrame() { frameRequested_ = true; }
    // From any thread: wakes a front end that waits for the next event, so that it runs a frame
    // (a worker with a result for the frame loop). The system holding the result says so in its
    // WantsNextFrame. A front end installs how it is woken; without one this does nothing.
    void Wake();
    void SetWaker(std::function<void()> waker);
    // Whether a system waits for work off the frame loop (System::WaitsOffThread).
    bool WaitsOffThread() const;
    // Counts changes of the tree: objects made, destroyed, moved, shown or hidden; components
    // added, destroyed, enabled or disabled. The UI frame is kept while it stays the same.
    std::uint64_t structureVersion() const { return structureVersion_; }
    void NoteStructureChanged() { ++structureVersion_; }

    // Scenes. A load requested during a frame happens at the end of that frame; outside a frame
    // it happens at once. Throws std::out_of_range for an index outside the build list.
    void LoadScene(int buildIndex);
    Scene* activeScene() const { return active_.get(); }
    Scene& keptScene() { return *kept_; }
    bool isSceneLoadPending() const { return pendingScene_.has_value(); }
    Event<Scene&> sceneLoaded;

    // Quitting, as the platform would: at the end of the frame every component's OnQuit runs,
    // then the quitting event; the host then stops the loop.
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    bool hasQuit() const { return hasQuit_; }
    Event<> quitting;
    // Raised by the front end when the app goes to the background (another app came up, the
    // page was hidden, the window was minimised).
    Event<> wentToBackground;
    int targetFrameRate = -1;

    // Searches. By tag: active objects only. By type: active ones, or inactive ones too when
    // asked; always in creation order.
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindObjectsWithTag(std::string_view tag) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    // An object by its path from a root of the active or the kept scene.
    Object* FindObject(std::string_view path) const;
    // Roots of the active scene, then of the kept scene: the order they are drawn in.
    std::vector<Object*> roots() const;

    // Objects made at run time from a template get OnCreate and OnEnable at once.
    Object& Instantiate(const Template& t, Object& parent, const std::string& name = "Clone");
    Object& Instantiate(const Template& t, Scene& scene, const std::string& name = "Clone");
    // Takes effect at the end of the frame; references read as missing at once.
    void Destroy(Object& object);
    void Destroy(Component& component);

    // Systems, run every frame in the order they were added.
    template <typename T, typename... A>
    T& AddSystem(A&&... args);
    template <typename T>
    T* GetSystem() const;

    // Runs a step of a component, containing what it throws: logged as an error, the frame
    // goes on.
    static void Guard(const char* step, const Component* c, const std::function<void()>& fn);
    static void Guard(const std::string& where, const std::function<void()>& fn);

    // While one lives, components added are set up only when the outermost one ends (scene
    // builds and instantiation).
    class DeferScope {
    public:
        explicit DeferScope(Runtime& r) : r_(r) { ++r_.deferDepth_; }
        ~DeferScope() {
            if (--r_.deferDepth_ == 0) r_.FlushPending();
        }
        DeferScope(const DeferScope&) = delete;
        DeferScope& operator=(const DeferScope&) = delete;

    private:
        Runtime& r_;
    };

private:
    friend class Object;
    friend class Component;
    friend class Scene;

    std::uint64_t NextCreationIndex() { return ++creationCounter_; }
    void OnComponentAdded(Component& c);
    void OnObjectCreated(Object& o);
    void FlushPending();
    void Activate(Object& root);
    void Deactivate(Object& root);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void DestroyNow(Object& o);
    void DestroyComponentNow(Component& c);
    void EndOfFrame();
    void DoLoadScene(int index);
    void DoQuit();
    void TearDownScene(std::unique_ptr<Scene>& scene);
    void Compact();
    static void CollectComponents(Object& o, std::vector<Component*>& out, bool activeOnly);

    static Runtime* current_;
    Runtime* previous_ = nullptr;
    // Before the systems, so that it outlives them: a system's worker may wake the loop until
    // the system has stopped it.
    std::mutex wakerMutex_;
    std::function<void()> waker_;

    SceneManager sceneManager_;
    Time time_;
    Input input_;
    Scheduler scheduler_{time_};
    std::vector<std::unique_ptr<System>> systems_;
    std::vector<std::type_index> systemTypes_;

    std::unique_ptr<Scene> kept_;
    std::unique_ptr<Scene> active_;
    std::optional<int> pendingScene_;

    std::uint64_t creationCounter_ = 0;
    int deferDepth_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool hasQuit_ = false;
    bool tearingDown_ = false;

    // By creation index, so that going objects leave without a walk over all of them.
    std::map<std::uint64_t, Component*> components_;  // live and awaiting removal
    std::map<std::uint64_t, Component*> updaters_;    // those with an update step of their own
    std::map<std::uint64_t, Object*> objects_;
    std::uint64_t structureVersion_ = 0;
    std::uint64_t structureAtFrameEnd_ = 0;
    bool frameRequested_ = false;
    bool lastFrameChanged_ = true;
    std::vector<Component*> pendingCreate_;  // added since the last flush
    // Components on inactive objects, set up when their object first becomes active. A flush
    // looks at them again only when an activation was put off during a deferred build, so
    // adding components one by one beside many inactive ones stays linear.
    std::unordered_set<Component*> waitingForActivation_;
    bool activationDeferred_ = false;
    std::vector<Component*> pendingStart_;
    std::vector<Object*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    bool needsCompact_ = false;
};

template <typename T>
std::vector<T*> Runtime::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& [index, c] : components_) {
        if (!c->alive()) continue;
        if (!includeInactive && !c->object().activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

template <typename T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
    for (const auto& [index, c] : components_) {
        if (!c->alive()) continue;
        if (!includeInactive && !c->object().activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

template <typename T, typename... A>
T& Runtime::AddSystem(A&&... args) {
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *s;
    systems_.push_back(std::move(s));
    systemTypes_.emplace_back(typeid(T));
    return ref;
}

template <typename T>
T* Runtime::GetSystem() const {
    for (size_t i = 0; i < systems_.size(); ++i) {
        if (auto* t = dynamic_cast<T*>(systems_[i].get())) return t;
    }
    return nullptr;
}

}  // namespace Engine
