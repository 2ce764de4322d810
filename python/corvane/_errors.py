"""The one exception of the package."""
from __future__ import annotations


class Error(Exception):
    """A refused input or a failed engine call.

    ``engine_text`` holds the engine's last-error text when the engine left
    one for this failure, else an empty string.
    """

    def __init__(self, message: str, engine_text: str = "") -> None:
        self.engine_text = engine_text
        super().__init__(f"{message}: {engine_text}" if engine_text else message)
