#!/usr/bin/python3
"""The peer for bench_hl7_throughput: python3-hl7's asyncio MLLP server doing
what the listener does per connection: read one message, acknowledge it, close.
Prints "PORT <n>" once listening; stops when its standard input closes."""
import asyncio
import sys

import hl7
from hl7.mllp import start_hl7_server


async def serve(reader, writer):
    try:
        message = await reader.readmessage()
        writer.writemessage(message.create_ack("AA", message_id=str(message.segment("MSH")[10])))
        await writer.drain()
    except Exception:
        pass
    finally:
        writer.close()


async def main():
    server = await start_hl7_server(serve, "127.0.0.1", 0, backlog=1024)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    loop = asyncio.get_running_loop()
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
