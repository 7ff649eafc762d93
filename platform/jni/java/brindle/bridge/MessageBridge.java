package brindle.bridge;

/**
 * The Java half of the game's bridge: Java code sends text messages to a named operation of a
 * named receiver in the game. Any thread may send; the game queues the message and delivers it
 * on its main thread. The native method is registered by the game when its bridge starts.
 */
public final class MessageBridge {
  private MessageBridge() {}

  public static native void sendMessage(String receiver, String operation, String message);
}
