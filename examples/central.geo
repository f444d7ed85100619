Footbridge, cables meeting at mid-span
12
1.2   0.8   2.   4.
0.15E-02   1
0.15E-02   2
0.2E-03   3
250.
1      7850.   0.165E+09   1500000.   0.   0.   0.
2      7850.   0.165E+09   1500000.   0.   0.   0.
3      7850.   0.21E+09   355000.   0.   0.   0.
m                   
m2                  
kN                  
END of Geom InputFile
