#pragma once

namespace engine::drive {

// The engine, gearbox and brakes of a car as plain arithmetic, so the feel of a car can be
// reasoned about (and tested) without a physics world. Speeds are m/s unless named Kmh.

struct Powertrain {
    float maxEngineRPM = 7000.0f;
    float idleRPM = 900.0f;
    float engineTorque = 2500.0f;  // N m at the driven wheels, all of them together
    float gearRatio = 4.0f;        // engine turns per wheel turn
    float wheelRadius = 0.38f;
    float maxSpeedKmh = 180.0f;
    float reverseTorqueShare = 0.5f;  // of engineTorque, when backing up
    float maxReverseSpeedKmh = 35.0f;
    float brakeTorque = 6000.0f;  // N m over all four wheels
};

struct Pedals {
    float gas = 0.0f;    // 0..1
    float brake = 0.0f;  // 0..1; also reverse once the car has stopped
};

struct DriveCommand {
    float driveForce = 0.0f;  // N at the contact patches, + pushes the car forward
    float brakeForce = 0.0f;  // N resisting the wheels' rolling, never reverses the car
    float rpm = 0.0f;
    bool reversing = false;
};

// Engine speed from the speed of the driven wheels' rims.
float EngineRPM(float rimSpeed, float wheelRadius, float gearRatio, float idleRPM);

// Share of full torque at an engine speed: flat up to 80 % of the limit, then falling to a
// tenth at the limit, nothing beyond it (the rev limiter).
float TorqueCurve(float rpm, float maxRPM);

// Share of drive left near a speed limit: 1 up to a few km/h below it, 0 at and above it, so
// the car settles at its top speed instead of oscillating around it.
float SpeedLimiter(float speedKmh, float limitKmh);

// What the pedals ask for at a forward speed (signed: negative while rolling backwards).
// Brake while moving forward (or with gas held too) brakes; brake alone once stopped backs up.
DriveCommand ComputeDrive(const Powertrain& p, const Pedals& pedals, float forwardSpeed);

// The largest steering angle (radians) the tyres can follow at a speed without sliding: a
// wheelbase and a lateral grip (m/s^2) give it, capped by the car's lock.
float SteerLimit(float speed, float wheelbase, float lateralGrip, float maxSteerRadians);

}  // namespace engine::drive
