/*
 * Carries a screen through its frames: the constructor sets up the colour, timer and animator, and
 * render then turns timer readings into animation steps around the derived view's update and draw.
 * Redraw requests meet in the atomic needsRedraw, which requestRedraw sets directly and invalidate
 * sets from a scheduled task. The timer source is shared by all views and is read once for each,
 * at construction.
 */
#include "views/ViewGL.h"

#include "app/context/AppContext.h"
#include "engine/assets/Exceptions.h"
#include "engine/scene/Material.h"

namespace marqo {

namespace {

constexpr int kRenderingQueue = 1;

std::mutex timerSourceMutex;
ViewGL::TimerSource timerSource;

std::shared_ptr<HiResTimer> makeTimer() {
    // The source is called with the lock held, so it must not call setTimerSource or construct a
    // view.
    std::lock_guard lock(timerSourceMutex);
    return timerSource ? timerSource() : HiResTimer::create();
}

}  // namespace

void ViewGL::setTimerSource(TimerSource source) {
    std::lock_guard lock(timerSourceMutex);
    timerSource = std::move(source);
}

ViewGL::ViewGL(std::shared_ptr<AppContext> context, const std::string& name, int32_t type)
    : viewType(type), appContext(std::move(context)), stats(DrawingStats::create(500)) {
    backgroundColour = readMaterialColor(name + ".background.color");
    timer = makeTimer();
    animator = brisel::Animator::create();
    // Starting from the timer's present reading keeps the first animation step to the time since
    // construction, whatever value the timer starts at.
    lastFrameMs = timer->elapsedMs();
}

void ViewGL::printStats(std::wostream& out) {
    stats->print(out);
}

void ViewGL::render() {
    stats->beginFrame();
    const int64_t now = timer->elapsedMs();
    animator->update(static_cast<double>(now - lastFrameMs));
    lastFrameMs = now;
    update();
    // Tested after update, so an animation started there also asks for the next frame. The flag is
    // only raised here; consumeNeedsRedraw clears it.
    if (!animator->empty()) needsRedraw = true;
    draw();
    stats->endFrame();
}

void ViewGL::invalidate() {
    // weak_from_this needs a shared_ptr owner: called from a constructor, it would give an empty
    // pointer and the task would do nothing.
    appContext->scheduler.runOrPost(kRenderingQueue, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->invalidated = true;
            self->needsRedraw = true;
        }
    });
}

void ViewGL::requestRedraw() {
    needsRedraw = true;
    appContext->frames.request();
}

void ViewGL::setWindowWrapper(std::shared_ptr<WindowWrapper> wrapper) {
    std::lock_guard lock(mutex);
    windowWrapper = std::move(wrapper);
}

std::shared_ptr<WindowWrapper> ViewGL::getWindowWrapper() {
    std::lock_guard lock(mutex);
    return windowWrapper;
}

brisel::Vector4f ViewGL::readMaterialColor(const std::string& materialName) const {
    auto material = brisel::Material::get(appContext->assets, "materials.mdb", materialName, 0);
    const brisel::Uniform& color = material->getUniform("color");
    if (color.type == brisel::Uniform::kVec4)
        return {color.values[0], color.values[1], color.values[2], color.values[3]};
    if (color.type == brisel::Uniform::kVec3)
        return {color.values[0], color.values[1], color.values[2], 1.0f};
    throw brisel::NotFoundException();
}

}  // namespace marqo
