"""Shared pieces of the asset scripts: UI blocks, rock edges, references and file output."""
