#ifndef NET_NETLIMITS_H
#define NET_NETLIMITS_H

namespace net
{

/** Time-out of a connection attempt and of every send and receive, in milliseconds. */
const int SOCKET_TIMEOUT_MS = 10000;

/**
 * How long a transfer with bounds (TransferBounds) waits for the network
 * at most before it looks again at its deadline and whether it is still
 * wanted, in milliseconds.
 */
const int TRANSFER_CHECK_MS = 50;

/** Largest HTTP reply header accepted, status line and blank line included. */
const int HTTP_MAX_HEADER_BYTES = 16 * 1024;

/**
 * Largest HTTP reply body a caller accepts unless it names another limit:
 * a longer announced length or a longer body fails.
 */
const int HTTP_DEFAULT_MAX_BODY_BYTES = 8 * 1024 * 1024;

/** The port of a URL that names none. */
const unsigned short HTTP_DEFAULT_PORT = 80;

} // net

#endif // NET_NETLIMITS_H
