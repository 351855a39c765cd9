#!/usr/bin/env python3
"""The first lens samples of the photographs, from a model of MT19937 apart
from the standard library's, with float32 arithmetic rounded toward zero
as the engine computes them. Prints x, y, z, w of the first three samples.
(The check line: the 10000th word of the default seed 5489 is 4123659995.)"""
import struct
def mt(seed):
    s=[0]*624; s[0]=seed
    for i in range(1,624): s[i]=(1812433253*(s[i-1]^(s[i-1]>>30))+i)&0xffffffff
    idx=624
    while True:
        if idx>=624:
            for i in range(624):
                y=(s[i]&0x80000000)|(s[(i+1)%624]&0x7fffffff)
                s[i]=s[(i+397)%624]^(y>>1)^(0x9908b0df if y&1 else 0)
            idx=0
        y=s[idx]; idx+=1
        y^=y>>11; y^=(y<<7)&0x9d2c5680; y^=(y<<15)&0xefc60000; y^=y>>18
        yield y
def trunc32(d):
    f=struct.unpack('<f',struct.pack('<f',d))[0]
    if abs(f)>abs(d):
        b=struct.unpack('<I',struct.pack('<f',f))[0]-1
        f=struct.unpack('<f',struct.pack('<I',b))[0]
    return f
g=mt(0x12345678)
def u(): return trunc32(trunc32(float(next(g)))*2.0**-32)
out=[]
for i in range(3):
    while True:
        a=trunc32(2*u()-1); b=trunc32(2*u()-1)
        if trunc32(trunc32(a*a)+trunc32(b*b))<=1: break
    z=u(); w=u()
    out.append((a,b,z,w))
for o in out: print(', '.join('%.9gf'%v for v in o))
g2=mt(5489)
for i in range(9999): next(g2)
print(next(g2))
