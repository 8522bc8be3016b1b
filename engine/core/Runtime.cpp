/*
 * Runs the frame loop and carries objects and components from their first setup to the moment they
 * are freed. New components collect in pendingCreate_, get OnCreate and then OnEnable in a flush,
 * and wait in pendingStart_ until a frame gives them OnStart and then their updates. Destroy marks
 * its target dead and queues it, and the memory goes in EndOfFrame or with its scene, which lets
 * the loops of a frame work on raw pointers. Scene loads through LoadScene and quits asked for
 * during a frame wait for that same point. Component steps go through Guard, so one that throws is
 * logged and the others still run.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/store/Log.h"
#include "engine/store/Settings.h"

namespace Engine {

Runtime* Runtime::current_ = nullptr;

// The kept scene is made while members declared after it, such as objects_ and the pending lists,
// do not exist yet, so the Scene constructor must not create objects here.
Runtime::Runtime() : kept_(std::make_unique<Scene>(*this, -1, "KeptAcrossLoads")) {
    previous_ = current_;
    current_ = this;
}

// Scenes go first, while the scheduler and the systems still exist for the steps that run during
// teardown. tearingDown_ makes Activate return at once, so an object shown by one of those steps
// sets nothing up. The runtime that was current before this one becomes current again.
Runtime::~Runtime() {
    tearingDown_ = true;
    TearDownScene(active_);
    TearDownScene(kept_);
    scheduler_.Prune();
    systems_.clear();
    if (current_ == this) current_ = previous_;
}

// The component is asked for its type name only after the step has thrown, so the step must not
// free its own component. A null component is logged as "?".
void Runtime::Guard(const char* step, const Component* c, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& ex) {
        Log::Error(fmt::format("{0}.{1}: {2}", c ? c->typeName() : std::string("?"), step, ex.what()));
    } catch (...) {
        Log::Error(fmt::format("{0}.{1}: unknown exception", c ? c->typeName() : std::string("?"), step));
    }
}

void Runtime::Guard(const std::string& where, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& ex) {
        Log::Error(fmt::format("{0}: {1}", where, ex.what()));
    } catch (...) {
        Log::Error(fmt::format("{0}: unknown exception", where));
    }
}

// ---- creation and activation ----

void Runtime::OnObjectCreated(Object& o) {
    // Objects and components draw from one counter that starts at 1, so iterating either map goes
    // in creation order.
    o.creationIndex_ = NextCreationIndex();
    objects_.emplace(o.creationIndex_, &o);
    ++structureVersion_;
}

void Runtime::OnComponentAdded(Component& c) {
    c.creationIndex_ = NextCreationIndex();
    components_.emplace(c.creationIndex_, &c);
    if (c.hasOwnUpdate_) updaters_.emplace(c.creationIndex_, &c);
    // Outside a DeferScope the flush follows at once, so OnCreate and OnEnable have run before the
    // call that added the component returns, provided its object is active. Inside one, the
    // component stays in this list until the outermost scope ends.
    pendingCreate_.push_back(&c);
    ++structureVersion_;
    if (deferDepth_ == 0) FlushPending();
}

// Sets up the components that were added, plus the waiting ones if an activation was put off. Two
// passes over the sorted list give every component in it OnCreate before the first OnEnable, so
// OnEnable can rely on its neighbours being created.
void Runtime::FlushPending() {
    const bool recheck = activationDeferred_ && !waitingForActivation_.empty();
    if (pendingCreate_.empty() && !recheck) return;
    // The list is taken out before a step runs, because an OnCreate that adds a component comes
    // back into this method and must find a list of its own.
    std::vector<Component*> candidates = std::move(pendingCreate_);
    pendingCreate_.clear();
    if (recheck) {
        candidates.insert(candidates.end(), waitingForActivation_.begin(), waitingForActivation_.end());
        waitingForActivation_.clear();
    }
    activationDeferred_ = false;
    std::vector<Component*> list;
    for (Component* c : candidates) {
        if (c->created_ || !c->alive()) continue;
        if (c->object().activeInHierarchy()) list.push_back(c);
        else waitingForActivation_.insert(c);  // set up when its object first becomes active
    }
    std::sort(list.begin(), list.end(),
              [](const Component* a, const Component* b) { return a->creationIndex_ < b->creationIndex_; });
    for (Component* c : list) {
        // Checked again because an earlier OnCreate in this loop may have destroyed this
        // component, or activated its object and so had it created already.
        if (!c->alive() || c->created_) continue;
        c->created_ = true;
        Guard("OnCreate", c, [c] { c->OnCreate(); });
    }
    for (Component* c : list) {
        if (!c->alive() || !c->enabledSelf_ || c->enableCalled_) continue;
        if (!c->object().activeInHierarchy()) continue;
        EnableComponent(*c);
    }
}

void Runtime::CollectComponents(Object& o, std::vector<Component*>& out, bool activeOnly) {
    // Looks at the object's own flag only, so the caller must know that the ancestors are active.
    // With activeOnly, a hidden object cuts off its whole subtree. The result lists parents before
    // their children.
    if (activeOnly && !o.activeSelf_) return;
    for (auto& c : o.components_) out.push_back(c.get());
    for (auto& ch : o.children_) CollectComponents(*ch, out, activeOnly);
}

// Follows the same two passes as FlushPending for one subtree, in tree order rather than creation
// order. Components created earlier skip the first pass and get only OnEnable, as when an object
// is hidden and shown again.
void Runtime::Activate(Object& root) {
    if (tearingDown_) return;
    if (deferDepth_ > 0) {
        activationDeferred_ = true;  // the flush at the end of the build sets them up
        return;
    }
    std::vector<Component*> list;
    CollectComponents(root, list, true);
    for (Component* c : list) {
        if (c->created_ || !c->alive()) continue;
        c->created_ = true;
        // Taken off both lists here so that a later flush does not consider it again.
        std::erase(pendingCreate_, c);
        waitingForActivation_.erase(c);
        Guard("OnCreate", c, [c] { c->OnCreate(); });
    }
    for (Component* c : list) {
        if (!c->alive() || !c->created_ || !c->enabledSelf_ || c->enableCalled_) continue;
        // An OnCreate or OnEnable earlier in this call may have hidden the object again, in which
        // case its components stay disabled.
        if (!c->object().activeInHierarchy()) continue;
        EnableComponent(*c);
    }
}

// Walks hidden children too, since their routines must stop as well; OnDisable still reaches only
// components whose OnEnable was called. Delayed calls are not cancelled here, unlike in
// DestroyComponentNow.
void Runtime::Deactivate(Object& root) {
    std::vector<Component*> list;
    CollectComponents(root, list, false);
    for (Component* c : list) {
        scheduler_.StopRoutines(*c);
        if (c->enableCalled_) DisableComponent(*c);
    }
}

void Runtime::EnableComponent(Component& c) {
    ++structureVersion_;
    // Set before the step, so that code reached from OnEnable which activates the object again
    // does not enable the component twice.
    c.enableCalled_ = true;
    Guard("OnEnable", &c, [&c] { c.OnEnable(); });
    // A component disabled and enabled again before its first frame is queued twice; Frame skips
    // the second entry because started_ is set by then.
    if (!c.started_) pendingStart_.push_back(&c);
}

void Runtime::DisableComponent(Component& c) {
    ++structureVersion_;
    c.enableCalled_ = false;
    Guard("OnDisable", &c, [&c] { c.OnDisable(); });
}

Object& Runtime::Instantiate(const Template& t, Object& parent, const std::string& name) {
    // The scope ends as the method returns, so the caller receives an object whose steps have
    // already run, unless an outer scope is still open. What the template throws passes on to the
    // caller.
    DeferScope scope(*this);
    Object& o = parent.AddChild(name);
    if (t) t(o);
    return o;
}

Object& Runtime::Instantiate(const Template& t, Scene& scene, const std::string& name) {
    DeferScope scope(*this);
    Object& o = scene.CreateObject(name);
    if (t) t(o);
    return o;
}

// ---- destruction ----

namespace {
// Visits the object before its children and applies whatever it is given; DestroyNow also uses it
// to collect a subtree.
void MarkDeadRecursive(Object& o, const std::function<void(Object&)>& mark) {
    mark(o);
    for (Object* ch : o.children()) MarkDeadRecursive(*ch, mark);
}
}  // namespace

// The whole subtree reads as missing at once, but only this root is queued. A child queued earlier
// on its own stays in the queue until DestroyNow of the root removes it.
void Runtime::Destroy(Object& object) {
    if (object.destroyQueued_) return;
    object.destroyQueued_ = true;
    ++structureVersion_;
    MarkDeadRecursive(object, [](Object& o) {
        o.MarkDead();
        for (auto& c : o.components()) c->MarkDead();
    });
    destroyQueue_.push_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (component.destroyQueued_) return;
    component.destroyQueued_ = true;
    ++structureVersion_;
    component.MarkDead();
    componentDestroyQueue_.push_back(&component);
}

// Runs the last steps while the component is still attached, then removes every pointer the
// runtime holds to it before freeing it. OnDestroy goes only to components that had OnCreate. The
// caller must have taken it off componentDestroyQueue_ already.
void Runtime::DestroyComponentNow(Component& c) {
    Object& o = c.object();
    if (c.enableCalled_) DisableComponent(c);
    if (c.created_ && !c.destroyCalled_) {
        c.destroyCalled_ = true;
        Guard("OnDestroy", &c, [&c] { c.OnDestroy(); });
    }
    scheduler_.StopRoutines(c);
    scheduler_.CancelInvoke(c);
    components_.erase(c.creationIndex_);
    updaters_.erase(c.creationIndex_);
    ++structureVersion_;
    std::erase(pendingCreate_, &c);
    waitingForActivation_.erase(&c);
    std::erase(pendingStart_, &c);
    auto& comps = o.components_;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == &c) {
            // Frees the component, so c must not be touched after this line; o is still valid for
            // clearing its lookups.
            comps.erase(it);
            o.ForgetLookups();
            break;
        }
    }
}

// Destroys a subtree in phases: OnDisable for all, OnDestroy for all, removal from the maps and
// queues, marking dead, and freeing last. The order matters, because the later phases still read
// creation indices and pointers from the objects that are going.
void Runtime::DestroyNow(Object& o) {
    std::vector<Component*> comps;
    CollectComponents(o, comps, false);
    // Steps of the going objects run while they are all still there.
    for (Component* c : comps) {
        scheduler_.StopRoutines(*c);
        if (c->enableCalled_) DisableComponent(*c);
    }
    for (Component* c : comps) {
        if (c->created_ && !c->destroyCalled_) {
            c->destroyCalled_ = true;
            Guard("OnDestroy", c, [c] { c->OnDestroy(); });
        }
    }
    // Holds objects and components as plain addresses, so one test serves queues of both kinds.
    std::unordered_set<const void*> gone(comps.begin(), comps.end());
    std::vector<Object*> objs;
    MarkDeadRecursive(o, [&](Object& x) {
        objs.push_back(&x);
        gone.insert(&x);
    });
    auto isGone = [&](const void* p) { return gone.count(p) > 0; };
    for (Component* c : comps) {
        components_.erase(c->creationIndex_);
        updaters_.erase(c->creationIndex_);
    }
    for (Object* x : objs) objects_.erase(x->creationIndex_);
    ++structureVersion_;
    std::erase_if(pendingCreate_, isGone);
    for (Component* c : comps) waitingForActivation_.erase(c);
    std::erase_if(pendingStart_, isGone);
    std::erase_if(componentDestroyQueue_, isGone);
    // Itself too: a root queued for destruction (by a step of an object going before it) may be
    // freed here with its scene before the queue reaches it.
    std::erase_if(destroyQueue_, isGone);
    // Mark everything dead (objects destroyed with their scene were not marked yet).
    for (Object* x : objs) x->MarkDead();
    for (Component* c : comps) c->MarkDead();
    scheduler_.Prune();
    // Free it.
    auto& siblings = o.parent_ ? o.parent_->children_ : o.scene_->roots_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == &o) {
            // Drops the owning pointer, which frees the object with its children and components; o
            // is dangling from here on.
            siblings.erase(it);
            break;
        }
    }
}

// Roots are destroyed from the last to the first, and DestroyNow takes each off roots_, which is
// what ends the loop. The kept scene is emptied but stays allocated, because FindObject and
// roots() use it without a null check.
void Runtime::TearDownScene(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    // Disable everything first, then destroy, as a scene load does.
    auto roots = scene->roots();
    std::vector<Component*> comps;
    for (Object* r : roots) CollectComponents(*r, comps, false);
    for (Component* c : comps) {
        scheduler_.StopRoutines(*c);
        if (c->enableCalled_) DisableComponent(*c);
    }
    while (!scene->roots_.empty()) DestroyNow(*scene->roots_.back());
    if (scene.get() != kept_.get()) scene.reset();
}

// ---- scenes ----

void Runtime::Start(int sceneIndex) {
    if (sceneIndex < 0 || sceneIndex >= sceneManager_.sceneCountInBuildSettings())
        throw std::out_of_range(fmt::format("Scene with build index {0} is not in the build list", sceneIndex));
    DoLoadScene(sceneIndex);
}

void Runtime::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneManager_.sceneCountInBuildSettings())
        throw std::out_of_range(fmt::format("Scene with build index {0} is not in the build list", buildIndex));
    // A second request in the same frame replaces the first, so only the last scene asked for is
    // loaded.
    if (inFrame_) pendingScene_ = buildIndex;
    else DoLoadScene(buildIndex);
}

// Systems hear of the unloading while the old objects still exist. The new scene becomes active
// before its builder runs, and sceneLoaded is raised only after the scope has closed and the
// OnCreate and OnEnable steps are done.
void Runtime::DoLoadScene(int index) {
    for (auto& s : systems_) {
        System* sys = s.get();
        Guard("System.OnSceneUnloading", [&] { sys->OnSceneUnloading(*this); });
    }
    TearDownScene(active_);
    const auto& entry = sceneManager_.entry(index);
    active_ = std::make_unique<Scene>(*this, index, entry.name);
    bool failed = false;
    {
        DeferScope scope(*this);
        try {
            if (entry.build) entry.build(*active_);
        } catch (const std::exception& ex) {
            failed = true;
            Log::Error(fmt::format("Scene {0} could not be built: {1}", index, ex.what()));
        }
    }
    const int fallback = sceneManager_.fallbackIndex;
    // The fallback is tried once. If scene 3 fails with fallback 0, scene 0 replaces it and raises
    // sceneLoaded alone; if 0 fails as well, index equals fallback and what was built of it stays
    // active.
    if (failed && fallback >= 0 && fallback != index && fallback < sceneManager_.sceneCountInBuildSettings()) {
        DoLoadScene(fallback);
        return;
    }
    sceneLoaded.Raise(*active_);
}

// ---- the frame ----

void Runtime::Frame(float deltaTime, double caughtUp) {
    if (hasQuit_) return;
    inFrame_ = true;
    // Cleared at the start, so a request made during this frame or after it counts towards the
    // next one.
    frameRequested_ = false;
    time_.frameCount += 1;
    time_.deltaTime = deltaTime;
    // With a step of 0.02 after a rest of 2 seconds, the clock moves by 2.02 while deltaTime stays
    // 0.02. A negative rest counts as zero.
    time_.time += std::max(0.0, caughtUp) + deltaTime;
    input_.BeginFrame();

    // Loops by index and reads the size each time, since a step may add a system and make the
    // vector move its storage.
    for (size_t i = 0; i < systems_.size(); ++i) {
        System* sys = systems_[i].get();
        Guard("System.EarlyUpdate", [&] { sys->EarlyUpdate(*this); });
    }

    // First-frame steps of everything enabled since the last frame.
    auto starting = std::move(pendingStart_);
    // What an OnStart enables goes into the emptied list and starts in the next frame.
    pendingStart_.clear();
    std::sort(starting.begin(), starting.end(),
              [](const Component* a, const Component* b) { return a->creationIndex_ < b->creationIndex_; });
    for (Component* c : starting) {
        // One disabled before its start is dropped here; enabling it again puts it back in the
        // queue.
        if (!c->alive() || c->started_ || !c->enableCalled_) continue;
        c->started_ = true;
        Guard("OnStart", c, [c] { c->OnStart(); });
    }

    // Only the components with an update step of their own; one added during the loop comes
    // after in creation order and is not started yet.
    bool withoutStep = false;
    for (auto it = updaters_.begin(); it != updaters_.end(); ++it) {
        Component* c = it->second;
        if (!c->alive() || !c->started_ || !c->enableCalled_) continue;
        Guard("OnUpdate", c, [c] { c->OnUpdate(); });
        // Entries enter updaters_ only with hasOwnUpdate_ set, so a clear flag here means it
        // changed since. Removal waits until the loop is over, as erasing the current entry would
        // invalidate the iterator.
        withoutStep = withoutStep || !c->hasOwnUpdate_;
    }
    if (withoutStep) std::erase_if(updaters_, [](const auto& entry) { return !entry.second->hasOwnUpdate_; });

    scheduler_.RunDueCalls();
    scheduler_.ResumeRoutines();

    for (size_t i = 0; i < systems_.size(); ++i) {
        System* sys = systems_[i].get();
        Guard("System.LateUpdate", [&] { sys->LateUpdate(*this); });
    }

    EndOfFrame();
    input_.EndFrame();
    // AfterFrame runs outside the frame, so a LoadScene made there happens at once, while a
    // Destroy waits for the end of the next frame.
    inFrame_ = false;
    if (!hasQuit_) {
        for (size_t i = 0; i < systems_.size(); ++i) {
            System* sys = systems_[i].get();
            Guard("System.AfterFrame", [&] { sys->AfterFrame(*this); });
        }
    }

    // The version is compared with the one at the end of the previous frame, so changes made
    // between frames count too. Once a change is known, the remaining systems are not asked.
    bool changed = frameRequested_ || structureVersion_ != structureAtFrameEnd_ || input_.hadInput();
    for (const auto& sys : systems_) changed = changed || sys->ChangedDrawing(*this);
    structureAtFrameEnd_ = structureVersion_;
    lastFrameChanged_ = changed;
}

bool Runtime::NextFrameCanDiffer() const {
    if (hasQuit_) return false;
    if (lastFrameChanged_ || frameRequested_ || quitRequested_ || pendingScene_ || !pendingStart_.empty() ||
        !destroyQueue_.empty() || !componentDestroyQueue_.empty() || input_.hasQueued())
        return true;
    if (scheduler_.WantsNextFrame()) return true;
    for (const auto& sys : systems_)
        if (sys->WantsNextFrame(*this)) return true;
    // The clock moves only in Frame, so with the clock at 4.0 and the next call due at 5.0 this is
    // false, and the front end can wait until then.
    return NextScheduledTime() <= time_.time;
}

void Runtime::Wake() {
    // The lock is held during the call, so once SetWaker returns the old waker is no longer
    // running. The waker itself must not call Wake or SetWaker, which would lock the same mutex
    // again.
    std::lock_guard lock(wakerMutex_);
    if (waker_) waker_();
}

void Runtime::SetWaker(std::function<void()> waker) {
    std::lock_guard lock(wakerMutex_);
    waker_ = std::move(waker);
}

bool Runtime::WaitsOffThread() const {
    for (const auto& sys : systems_)
        if (sys->WaitsOffThread(*this)) return true;
    return false;
}

double Runtime::NextScheduledTime() const {
    double next = scheduler_.NextDueTime();
    for (const auto& sys : systems_) next = std::min(next, sys->NextWakeTime(*this));
    return next;
}

void Runtime::EndOfFrame() {
    // Destructions, including any that destruction steps request.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        if (!componentDestroyQueue_.empty()) {
            Component* c = componentDestroyQueue_.front();
            // Taken off the queue before it is destroyed, because its last steps may queue more.
            // Both queues are looked at afresh in each round, single components first.
            componentDestroyQueue_.erase(componentDestroyQueue_.begin());
            DestroyComponentNow(*c);
            continue;
        }
        Object* o = destroyQueue_.front();
        destroyQueue_.erase(destroyQueue_.begin());
        DestroyNow(*o);
    }
    scheduler_.Prune();
    if (pendingScene_) {
        int index = *pendingScene_;
        pendingScene_.reset();
        // Steps run by the load count as outside the frame, so a Quit made by one takes effect at
        // once; the hasQuit_ test below then keeps DoQuit from running twice.
        inFrame_ = false;
        DoLoadScene(index);
        inFrame_ = true;
    }
    if (quitRequested_ && !hasQuit_) DoQuit();
}

void Runtime::RunFor(double seconds, float step) {
    // The small slack absorbs rounding: one second in steps of 0.25 takes four frames, even if the
    // sum ends a hair below 1. The step must be positive for the clock to reach the end.
    const double end = time_.time + seconds - 1e-9;
    while (time_.time < end && !hasQuit_) Frame(step);
}

void Runtime::RunFrames(int count, float step) {
    for (int i = 0; i < count && !hasQuit_; ++i) Frame(step);
}

void Runtime::Quit() {
    quitRequested_ = true;
    if (!inFrame_ && !hasQuit_) DoQuit();
}

void Runtime::DoQuit() {
    // Set first, so that a Quit from an OnQuit step or a quitting listener does not start this
    // again.
    hasQuit_ = true;
    std::vector<Component*> list;
    list.reserve(components_.size());
    for (const auto& [index, c] : components_) list.push_back(c);
    for (Component* c : list) {
        // Being created is enough; hidden and disabled components get OnQuit too.
        if (!c->alive() || !c->created_) continue;
        Guard("OnQuit", c, [c] { c->OnQuit(); });
    }
    quitting.Raise();
    // The settings store is written out when the app quits, as the platform does.
    Settings::Save();
}

// ---- searches ----

Object* Runtime::FindWithTag(std::string_view tag) const {
    // The map is in creation order, so the oldest match wins.
    for (const auto& [index, o] : objects_)
        if (o->alive() && o->tag == tag && o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<Object*> Runtime::FindObjectsWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (const auto& [index, o] : objects_)
        if (o->alive() && o->tag == tag && o->activeInHierarchy()) out.push_back(o);
    return out;
}

Object* Runtime::FindObject(std::string_view path) const {
    // A path found in the active scene hides the same path in the kept one.
    if (active_)
        if (Object* o = active_->Find(path)) return o;
    return kept_->Find(path);
}

std::vector<Object*> Runtime::roots() const {
    std::vector<Object*> out;
    if (active_) out = active_->roots();
    auto k = kept_->roots();
    out.insert(out.end(), k.begin(), k.end());
    return out;
}

}  // namespace Engine
