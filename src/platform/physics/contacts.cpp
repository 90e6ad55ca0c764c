// Contacts: read from Bullet's manifolds after each substep, handed to components after the
// step. No component runs while Bullet is inside a step.

#include <algorithm>
#include <tuple>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/physics/world_impl.h"

namespace engine {

namespace {
// Solids touch within this distance (Bullet keeps points a little apart while they rest).
constexpr btScalar kContactOffset = 0.01f;
constexpr size_t kMaxContactPoints = 4;
}  // namespace

GameObject& Collision::gameObject() const {
    return collider->gameObject();
}
Transform& Collision::transform() const {
    return collider->transform();
}

Collider* PhysicsWorldImpl::Resolve(const BodyTag& tag, int index) const {
    if (tag.collider) return tag.collider;
    if (!tag.rigidbody) return nullptr;
    const std::vector<Collider*>& solids = tag.rigidbody->state_->solids;
    if (index >= 0 && static_cast<size_t>(index) < solids.size())
        return solids[static_cast<size_t>(index)];
    return solids.empty() ? nullptr : solids.front();
}

void PhysicsWorldImpl::ScanContacts(bool final) {
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const BodyTag* t0 = TagOf(m->getBody0());
        const BodyTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1) continue;
        const bool trigger = t0->trigger || t1->trigger;
        const btScalar limit = trigger ? btScalar(0) : kContactOffset;
        // The points of a manifold nearly always belong to one pair of colliders (a body's
        // compound can give several): the pair is looked up when the colliders change.
        // Between two colliders of their own, the first point that counts says all there is.
        const bool onePair = t0->collider && t1->collider;
        Collider* lastC0 = nullptr;
        Collider* lastC1 = nullptr;
        bool swapped = false;
        PairKey key{};
        ContactPair* known = nullptr;  // the pair's entry, when it has one
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            const bool close = pt.getDistance() < limit;
            if (!close && trigger) continue;
            Collider* c0 = Resolve(*t0, pt.m_index0);
            Collider* c1 = Resolve(*t1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0 != lastC0 || c1 != lastC1) {
                lastC0 = c0;
                lastC1 = c1;
                swapped = std::less<Collider*>()(c1, c0);
                key = swapped ? PairKey{c1, c0} : PairKey{c0, c1};
                auto it = pairs.find(key);
                known = it == pairs.end() ? nullptr : &it->second;
            }
            // Solids that touch stay touching while Bullet keeps any point between them, so a
            // landing that settles with a hop is still one contact.
            if (!close && (!known || !known->active)) continue;
            if (!known) known = &pairs[key];  // entries stay put while others are added
            ContactPair& pair = *known;
            if (!pair.active) pair.trigger = trigger;
            (final ? pair.final : pair.touched) = true;
            if (trigger || final || pair.active || pair.captured) {
                if (onePair) break;
                continue;
            }

            // The first touch of a new solid contact: how fast they met, and where.
            pair.captured = true;
            const auto velocity = [](const BodyTag& t) {
                return t.rigidbody ? t.rigidbody->state_->preVelocity : btVector3(0, 0, 0);
            };
            const btVector3 relative = velocity(*t0) - velocity(*t1);  // body0's minus body1's
            pair.relativeVelocity = ToVec(swapped ? -relative : relative);
            for (int n = j; n < m->getNumContacts() && pair.contacts.size() < kMaxContactPoints;
                 ++n) {
                const btManifoldPoint& p = m->getContactPoint(n);
                if (!(p.getDistance() < limit)) continue;
                if (Resolve(*t0, p.m_index0) != c0 || Resolve(*t1, p.m_index1) != c1) continue;
                // Bullet's normal points from body1 towards body0.
                const btVector3 normal = swapped ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
                pair.contacts.push_back(
                    {ToVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5)),
                     ToVec(normal), p.getDistance()});
            }
            if (onePair) break;
        }
    }
}

void PhysicsWorldImpl::Receivers(Collider& side, std::vector<GameObject*>& out) const {
    out.clear();
    out.push_back(&side.gameObject());
    if (Rigidbody* host = side.state_->host; host && &host->gameObject() != &side.gameObject())
        out.push_back(&host->gameObject());
}

template <class Fn>
void PhysicsWorldImpl::DeliverTo(Collider& side, Fn&& call) {
    std::vector<GameObject*> objects;
    Receivers(side, objects);
    for (GameObject* object : objects) {
        // Handlers may add components, deactivate things or take this collider out: hold weak
        // handles and look again before every call.
        std::vector<Ref<Component>> targets;
        targets.reserve(object->components().size());
        for (const auto& component : object->components()) targets.emplace_back(component.get());
        for (const Ref<Component>& target : targets) {
            if (side.world_ != &owner) return;  // it left: nothing more for this side
            Component* component = target.get();
            if (component && object->activeInHierarchy()) call(*component);
        }
    }
}

void PhysicsWorldImpl::DeliverContacts() {
    enum class Kind { Exit, Enter, Collide };
    struct Event {
        Kind kind;
        PairKey key;
        int rank;  // ended contacts first, then new ones; a pass-through's exit after its enter
        std::uint64_t first, second;
        int order;
    };
    std::vector<Event> events;
    for (auto& [key, pair] : pairs) {
        const std::uint64_t sa = key.a->state_->serial, sb = key.b->state_->serial;
        const std::uint64_t lo = std::min(sa, sb), hi = std::max(sa, sb);
        if (pair.trigger) {
            const bool now = pair.final;
            if (pair.active && !now) {
                pair.active = false;
                events.push_back({Kind::Exit, key, 0, lo, hi, 0});
            } else if (!pair.active && now) {
                pair.active = true;
                events.push_back({Kind::Enter, key, 1, lo, hi, 0});
            } else if (!pair.active && pair.touched) {
                // In and out again within one step (a fast car through a thin gate).
                events.push_back({Kind::Enter, key, 1, lo, hi, 0});
                events.push_back({Kind::Exit, key, 1, lo, hi, 1});
            }
        } else {
            const bool now = pair.touched || pair.final;
            if (!pair.active && now) events.push_back({Kind::Collide, key, 1, lo, hi, 0});
            pair.active = now;
        }
    }
    std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        return std::tie(x.rank, x.first, x.second, x.order) <
               std::tie(y.rank, y.first, y.second, y.order);
    });

    delivering = true;
    for (const Event& event : events) {
        if (silent) break;
        auto it = pairs.find(event.key);
        if (it == pairs.end()) continue;  // a side left before its turn
        // The side that joined the world first hears first, so runs repeat exactly.
        const bool aFirst = event.key.a->state_->serial < event.key.b->state_->serial;
        Collider& a = aFirst ? *event.key.a : *event.key.b;
        Collider& b = aFirst ? *event.key.b : *event.key.a;
        switch (event.kind) {
            case Kind::Enter:
                it->second.announced = true;
                DeliverTo(a, [&](Component& c) { c.OnTriggerEnter(b); });
                DeliverTo(b, [&](Component& c) { c.OnTriggerEnter(a); });
                break;
            case Kind::Exit:
                if (!it->second.announced) break;
                it->second.announced = false;
                DeliverTo(a, [&](Component& c) { c.OnTriggerExit(b); });
                DeliverTo(b, [&](Component& c) { c.OnTriggerExit(a); });
                break;
            case Kind::Collide: {
                // The pair holds key.a's view; turn it round for the other side.
                Collision forA{&b, b.state_->host, it->second.relativeVelocity,
                               it->second.contacts};
                if (!aFirst) {
                    forA.relativeVelocity = -forA.relativeVelocity;
                    for (ContactPoint& p : forA.contacts) p.normal = -p.normal;
                }
                Collision forB{&a, a.state_->host, -forA.relativeVelocity, forA.contacts};
                for (ContactPoint& p : forB.contacts) p.normal = -p.normal;
                DeliverTo(a, [&](Component& c) { c.OnCollisionEnter(forA); });
                DeliverTo(b, [&](Component& c) { c.OnCollisionEnter(forB); });
                break;
            }
        }
        DrainPendingExits();
    }
    delivering = false;
    std::erase_if(
        pairs, [](const auto& entry) { return !entry.second.active && !entry.second.announced; });
}

void PhysicsWorldImpl::EndContacts(Collider& gone) {
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->first.a != &gone && it->first.b != &gone) {
            ++it;
            continue;
        }
        if (!silent && it->second.trigger && it->second.announced) {
            Collider* live = it->first.a == &gone ? it->first.b : it->first.a;
            pendingExits.push_back({live, &gone});
        }
        it = pairs.erase(it);
    }
}

void PhysicsWorldImpl::DrainPendingExits() {
    const bool wasDelivering = delivering;
    delivering = true;  // a collider leaving inside a handler queues here, not recursing
    for (size_t i = 0; i < pendingExits.size(); ++i) {
        if (silent) break;
        const PendingExit exit = pendingExits[i];
        if (exit.live->world_ == &owner)
            DeliverTo(*exit.live, [&](Component& c) { c.OnTriggerExit(*exit.gone); });
    }
    pendingExits.clear();
    delivering = wasDelivering;
}

void PhysicsWorldImpl::DropContactsOf(const Scene& scene) {
    const auto inScene = [&scene](const Collider* c) { return &c->gameObject().scene() == &scene; };
    std::erase_if(
        pairs, [&](const auto& entry) { return inScene(entry.first.a) || inScene(entry.first.b); });
    std::erase_if(pendingExits,
                  [&](const PendingExit& e) { return inScene(e.live) || inScene(e.gone); });
}

}  // namespace engine
