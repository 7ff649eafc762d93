package com.pivo.service;

import brindle.bridge.MessageBridge;
import java.util.ArrayList;
import java.util.List;

/**
 * A stand-in of the native advertising, vibration and device-id service for desktop tests. It
 * answers showAd from a thread of its own, as the real service answers from its advertising
 * callbacks, and records the other calls for the test to read through calls().
 *
 * Placement ids steer the answer: one starting with "fail" is reported as failed (status 2),
 * "close" as closed (status 15), "throw" makes showAd itself throw; anything else is watched
 * (status 1).
 */
public class JniService {
  private static final List<String> CALLS = new ArrayList<>();
  private static int instances;

  public JniService() {
    synchronized (CALLS) {
      ++instances;
    }
  }

  public static void showAd(int type, String placementId, int x, int y) throws InterruptedException {
    if (placementId.equals("throw")) {
      throw new IllegalStateException("no advertisement network for " + placementId);
    }
    record("showAd " + type + " " + placementId + " " + x + " " + y);
    final int status = placementId.startsWith("fail") ? 2 : placementId.equals("close") ? 15 : 1;
    final String message = type + "#" + status + "#" + placementId + "#adUnitId#0#观看完成";
    Thread answer = new Thread(() -> MessageBridge.sendMessage("Platform", "OnVideoAdReward", message));
    answer.start();
    // Waited for, so that the message is queued when showAd returns and tests need no clock.
    answer.join();
  }

  public static void closeAd(int type) {
    record("closeAd " + type);
  }

  public static void vibrate(int milliseconds) {
    record("vibrate " + milliseconds);
  }

  public static String GetDeviceIdAS() {
    return "java-stand-in-device";
  }

  /**
   * Sends the texts "0" to count - 1 to a receiver's operation from a thread of its own and
   * returns at once, so that the game pumps while Java is still sending.
   */
  public static void sendMany(String receiver, String operation, int count) {
    Thread sender =
        new Thread(
            () -> {
              for (int i = 0; i < count; ++i) {
                MessageBridge.sendMessage(receiver, operation, Integer.toString(i));
              }
            });
    sender.start();
  }

  /** The calls so far, separated by ";", and the number of instances made. */
  public static String calls() {
    synchronized (CALLS) {
      return "instances=" + instances + ";" + String.join(";", CALLS);
    }
  }

  /** Forgets the recorded calls. */
  public static void reset() {
    synchronized (CALLS) {
      CALLS.clear();
      instances = 0;
    }
  }

  private static void record(String call) {
    synchronized (CALLS) {
      CALLS.add(call);
    }
  }
}
