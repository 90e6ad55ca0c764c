/*
 * Turns pedal positions, speed and powertrain figures into forces, with no state kept between
 * calls. ComputeDrive chooses between braking, driving and reversing; it gets the rpm from
 * EngineRPM, then scales drive force by TorqueCurve and SpeedLimiter. SteerLimit stands apart and
 * caps the steering angle by speed.
 */
#include "platform/driving/drive_model.h"

#include <algorithm>
#include <cmath>

namespace engine::drive {

namespace {
constexpr float kTwoPi = 6.28318531f;
constexpr float kLimiterBandKmh = 3.0f;
constexpr float kStopped = 0.5f;  // m/s: below this, brake alone means reverse
}  // namespace

float EngineRPM(float rimSpeed, float wheelRadius, float gearRatio, float idleRPM) {
    // Written as a negated comparison so a NaN radius also falls back to idle.
    if (!(wheelRadius > 0.0f)) return idleRPM;
    const float wheelRPM = std::abs(rimSpeed) / (kTwoPi * wheelRadius) * 60.0f;
    return std::max(idleRPM, wheelRPM * std::max(gearRatio, 0.0f));
}

float TorqueCurve(float rpm, float maxRPM) {
    if (!(maxRPM > 0.0f) || rpm >= maxRPM) return 0.0f;
    const float knee = 0.8f * maxRPM;
    if (rpm <= knee) return 1.0f;
    // With maxRPM 7000 the knee is 5600; at 6300 rpm, half-way, this gives 1 - 0.9 * 0.5 = 0.55.
    return 1.0f - 0.9f * (rpm - knee) / (maxRPM - knee);
}

float SpeedLimiter(float speedKmh, float limitKmh) {
    if (!(limitKmh > 0.0f)) return 0.0f;
    // A low limit narrows the band to half of itself, so a car at rest still gets full drive.
    const float band = std::min(kLimiterBandKmh, 0.5f * limitKmh);
    return std::clamp((limitKmh - speedKmh) / band, 0.0f, 1.0f);
}

DriveCommand ComputeDrive(const Powertrain& p, const Pedals& pedals, float forwardSpeed) {
    DriveCommand out;
    const float radius = std::max(p.wheelRadius, 0.05f);
    const float gas = std::clamp(pedals.gas, 0.0f, 1.0f);
    const float brake = std::clamp(pedals.brake, 0.0f, 1.0f);
    const float torque = std::max(p.engineTorque, 0.0f);
    out.rpm = EngineRPM(forwardSpeed, radius, p.gearRatio, p.idleRPM);
    const float speedKmh = std::abs(forwardSpeed) * 3.6f;

    // Brake wins over gas, whichever way the car rolls.
    if (brake > 0.0f && (forwardSpeed > kStopped || gas > 0.0f)) {
        out.brakeForce = std::max(p.brakeTorque, 0.0f) / radius * brake;
        return out;
    }
    if (gas > 0.0f) {
        // Rolling backwards, the engine first stops the car; the limiter only reads forward.
        const float limiter = forwardSpeed > 0.0f ? SpeedLimiter(speedKmh, p.maxSpeedKmh) : 1.0f;
        out.driveForce = torque / radius * TorqueCurve(out.rpm, p.maxEngineRPM) * limiter * gas;
        return out;
    }
    // Only reached with no gas and at most kStopped forwards, so braking to a halt turns into
    // reversing without a gear change.
    if (brake > 0.0f) {
        out.reversing = true;
        const float limiter =
            forwardSpeed < 0.0f ? SpeedLimiter(speedKmh, p.maxReverseSpeedKmh) : 1.0f;
        out.driveForce = -torque * std::max(p.reverseTorqueShare, 0.0f) / radius *
                         TorqueCurve(out.rpm, p.maxEngineRPM) * limiter * brake;
    }
    return out;
}

float SteerLimit(float speed, float wheelbase, float lateralGrip, float maxSteerRadians) {
    const float v2 = speed * speed;
    // Near standstill the division by v2 would blow up, so full lock is allowed.
    if (v2 < 1e-3f || !(lateralGrip > 0.0f)) return maxSteerRadians;
    return std::min(maxSteerRadians, std::atan(wheelbase * lateralGrip / v2));
}

}  // namespace engine::drive
