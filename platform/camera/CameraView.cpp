/*
 * Builds view and projection matrices from the first live camera and maps points between the world
 * and the reference screen. The result is a snapshot, so it must be built again after the camera
 * moves.
 */
#include "platform/camera/CameraView.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/ui/Ui.h"

namespace engine {

CameraView CameraView::of(const World& world) {
    CameraView v;
    // The first active camera in tree order.
    const std::vector<EntityId>& cameras = world.liveWith(ComponentKind::Camera);
    const Entity* cam = cameras.empty() ? nullptr : world.get(cameras.front());
    if (!cam) return v;
    const Camera& c = *cam->get<Camera>();
    glm::mat4 model = cam->worldMatrix();
    // Cameras look down their local +z, as in the scene files; GL looks down -z.
    glm::vec3 eye = glm::vec3(model[3]);
    // The fourth component of 0 keeps the camera's position out of the direction; normalizing
    // removes its scale.
    glm::vec3 forward = glm::normalize(glm::vec3(model * glm::vec4(0, 0, 1, 0)));
    glm::vec3 up = glm::normalize(glm::vec3(model * glm::vec4(0, 1, 0, 0)));
    v.view = glm::lookAt(eye, eye + forward, up);
    v.projection = glm::perspective(glm::radians(c.fieldOfView), kReferenceWidth / kReferenceHeight, c.nearPlane, c.farPlane);
    v.position = eye;
    v.valid = true;
    return v;
}

std::optional<glm::vec2> CameraView::worldToScreen(glm::vec3 p) const {
    if (!valid) return std::nullopt;
    glm::vec4 clip = projection * view * glm::vec4(p, 1.0f);
    // At or behind the eye w is not positive, and the divide would blow up or mirror the point.
    if (clip.w <= 1e-6f) return std::nullopt;
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps -1..1 onto the canvas: x of 0.5 becomes 0.75 * 1080 = 810.
    return glm::vec2((ndc.x * 0.5f + 0.5f) * kReferenceWidth, (ndc.y * 0.5f + 0.5f) * kReferenceHeight);
}

glm::vec3 CameraView::screenToWorld(glm::vec2 s, float depth) const {
    glm::vec3 origin, dir;
    screenRay(s, origin, dir);
    glm::vec3 forward = -glm::vec3(glm::inverse(view)[2]);
    float along = glm::dot(dir, forward);
    // Depth runs along the view axis, so slanted rays go further: at along 0.5, depth 6 needs 12
    // units.
    return origin + dir * (along > 1e-6f ? depth / along : depth);
}

void CameraView::screenRay(glm::vec2 s, glm::vec3& origin, glm::vec3& direction) const {
    glm::vec2 ndc(s.x / kReferenceWidth * 2.0f - 1.0f, s.y / kReferenceHeight * 2.0f - 1.0f);
    glm::mat4 inv = glm::inverse(projection * view);
    glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearP) / nearP.w, b = glm::vec3(farP) / farP.w;
    origin = position;
    direction = glm::normalize(b - a);
}

}  // namespace engine
